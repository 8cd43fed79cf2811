// The history component's store: one SQLite file that holds named
// databases of dated history items.
//
//   databases(name TEXT PRIMARY KEY)
//   items(id INTEGER PRIMARY KEY, database TEXT, day, month, heading,
//         subtitle, story, link)
//
// The installer writes the whole file at once (an in-memory database copied
// onto the file by SQLite's backup, inside one transaction of the file), so
// a reader sees the old store or the new one, never a part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace quorix::history {

inline constexpr const char* kDaybookStoreName = "daybook.sqlite";

struct HistoryItem {
  std::uint32_t id = 0;
  int day = 0;
  int month = 0;
  std::string heading;
  std::string subtitle;
  std::string story;
  std::string link;
};

struct DaybookDatabase {
  std::string name;
  std::vector<HistoryItem> items;  // ids are given in this order, from 1
};

enum class StoreCode { Ok, Missing, Failed };

struct StoreStatus {
  StoreCode code = StoreCode::Ok;
  std::string message;  // SQLite's text for a failure
  bool ok() const { return code == StoreCode::Ok; }
};

// Replaces the store at path with exactly these databases.
StoreStatus writeDaybookStore(const std::string& path, const std::vector<DaybookDatabase>& databases);

class DaybookStore {
 public:
  DaybookStore() = default;
  ~DaybookStore();
  DaybookStore(const DaybookStore&) = delete;
  DaybookStore& operator=(const DaybookStore&) = delete;

  // Read-only; Missing when there is no store file.
  StoreStatus open(const std::string& path);
  bool databases(std::vector<std::string>& names);
  // The items of one day (id, heading, subtitle filled), in id order.
  bool itemsOn(const std::string& database, int day, int month, std::vector<HistoryItem>& out);
  // One item whole; false when it does not exist.
  bool item(const std::string& database, std::uint32_t id, HistoryItem& out);

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace quorix::history
