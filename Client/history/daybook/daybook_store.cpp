#include "Client/history/daybook/daybook_store.h"

#include <sqlite3.h>

#include "Platform/files/file_io.h"

namespace quorix::history {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE databases(name TEXT PRIMARY KEY NOT NULL);"
    "CREATE TABLE items(id INTEGER PRIMARY KEY, database TEXT NOT NULL, day INTEGER NOT NULL,"
    " month INTEGER NOT NULL, heading TEXT NOT NULL, subtitle TEXT NOT NULL, story TEXT NOT NULL,"
    " link TEXT NOT NULL);"
    "CREATE INDEX items_by_date ON items(database, month, day);";

// A prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return statement_ != nullptr; }
  sqlite3_stmt* get() const { return statement_; }
  void bind(int index, const std::string& text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void bind(int index, std::int64_t value) { sqlite3_bind_int64(statement_, index, value); }
  std::string text(int column) const {
    const auto* bytes = sqlite3_column_text(statement_, column);
    return bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes),
                                          static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                            : std::string();
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

StoreStatus failure(sqlite3* db) { return {StoreCode::Failed, db != nullptr ? sqlite3_errmsg(db) : "out of memory"}; }

bool fillMemoryStore(sqlite3* db, const std::vector<DaybookDatabase>& databases) {
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  Statement addDatabase(db, "INSERT INTO databases(name) VALUES(?1)");
  Statement addItem(db,
                    "INSERT INTO items(database, day, month, heading, subtitle, story, link)"
                    " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  if (!addDatabase.ok() || !addItem.ok()) return false;
  for (const DaybookDatabase& database : databases) {
    addDatabase.bind(1, database.name);
    if (sqlite3_step(addDatabase.get()) != SQLITE_DONE) return false;
    sqlite3_reset(addDatabase.get());
    for (const HistoryItem& item : database.items) {
      addItem.bind(1, database.name);
      addItem.bind(2, std::int64_t{item.day});
      addItem.bind(3, std::int64_t{item.month});
      addItem.bind(4, item.heading);
      addItem.bind(5, item.subtitle);
      addItem.bind(6, item.story);
      addItem.bind(7, item.link);
      if (sqlite3_step(addItem.get()) != SQLITE_DONE) return false;
      sqlite3_reset(addItem.get());
    }
  }
  return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

StoreStatus writeDaybookStore(const std::string& path, const std::vector<DaybookDatabase>& databases) {
  sqlite3* memory = nullptr;
  if (sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
      !fillMemoryStore(memory, databases)) {
    StoreStatus status = failure(memory);
    sqlite3_close(memory);
    return status;
  }
  sqlite3* file = nullptr;
  StoreStatus status;
  if (sqlite3_open_v2(path.c_str(), &file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    status = failure(file);
  } else if (sqlite3_backup* backup = sqlite3_backup_init(file, "main", memory, "main"); backup == nullptr) {
    status = failure(file);
  } else {
    const int stepped = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE) status = failure(file);
  }
  sqlite3_close(file);
  sqlite3_close(memory);
  return status;
}

DaybookStore::~DaybookStore() { sqlite3_close(db_); }

StoreStatus DaybookStore::open(const std::string& path) {
  sqlite3_close(db_);
  db_ = nullptr;
  if (platform::pathKind(path) != platform::PathKind::File) return {StoreCode::Missing, "no store at " + path};
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    StoreStatus status = failure(db_);
    sqlite3_close(db_);
    db_ = nullptr;
    return status;
  }
  return {};
}

bool DaybookStore::databases(std::vector<std::string>& names) {
  Statement list(db_, "SELECT name FROM databases ORDER BY name");
  if (!list.ok()) return false;
  names.clear();
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) names.push_back(list.text(0));
  return rc == SQLITE_DONE;
}

bool DaybookStore::itemsOn(const std::string& database, int day, int month, std::vector<HistoryItem>& out) {
  Statement query(db_,
                  "SELECT id, heading, subtitle FROM items WHERE database = ?1 AND day = ?2 AND month = ?3"
                  " ORDER BY id");
  if (!query.ok()) return false;
  query.bind(1, database);
  query.bind(2, std::int64_t{day});
  query.bind(3, std::int64_t{month});
  out.clear();
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(query.get())) == SQLITE_ROW) {
    HistoryItem item;
    item.id = static_cast<std::uint32_t>(sqlite3_column_int64(query.get(), 0));
    item.day = day;
    item.month = month;
    item.heading = query.text(1);
    item.subtitle = query.text(2);
    out.push_back(std::move(item));
  }
  return rc == SQLITE_DONE;
}

bool DaybookStore::item(const std::string& database, std::uint32_t id, HistoryItem& out) {
  Statement query(db_,
                  "SELECT day, month, heading, subtitle, story, link FROM items WHERE database = ?1 AND id = ?2");
  if (!query.ok()) return false;
  query.bind(1, database);
  query.bind(2, std::int64_t{id});
  if (sqlite3_step(query.get()) != SQLITE_ROW) return false;
  out.id = id;
  out.day = sqlite3_column_int(query.get(), 0);
  out.month = sqlite3_column_int(query.get(), 1);
  out.heading = query.text(2);
  out.subtitle = query.text(3);
  out.story = query.text(4);
  out.link = query.text(5);
  return true;
}

}  // namespace quorix::history
