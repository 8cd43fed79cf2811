// The history component "Orvane.Daybook": answers the history calls from the
// SQLite store in its data folder. It serves one history server, the PC it
// runs on ("localhost"); the port is accepted and not used. Databases are
// listed with any name and password; items are read for any user.
//
// Item filters are read strictly as "((date = D) and (month = M))"; any other
// text is refused, and the numbers only ever reach SQLite as bound values.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Client/history/daybook_abi.h"
#include "Client/history/daybook/daybook_store.h"
#include "Common/byte_codec.h"
#include "Platform/files/paths.h"

namespace hi = quorix::history;

namespace {

constexpr const char* kServer = "localhost";
constexpr int kFailed = -1;

struct Instance : DaybookInstance {
  std::string dataFolder;
  std::string server;
  int port = 0;
};

Instance* self(DaybookInstance* instance) { return static_cast<Instance*>(instance); }

char* copyText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Copies text into a record field of size bytes, cut at a character
// boundary so that it keeps its NUL.
void putText(std::uint8_t* field, std::size_t size, const std::string& text) {
  std::size_t length = std::min(text.size(), size - 1);
  while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  std::memcpy(field, text.data(), length);
}

bool giveBytes(const std::vector<std::uint8_t>& bytes, DaybookBytes* out) {
  out->data = nullptr;
  out->size = 0;
  if (bytes.empty()) return true;
  out->data = static_cast<std::uint8_t*>(std::malloc(bytes.size()));
  if (out->data == nullptr) return false;
  std::memcpy(out->data, bytes.data(), bytes.size());
  out->size = static_cast<std::uint32_t>(bytes.size());
  return true;
}

bool openStore(Instance& instance, hi::DaybookStore& store) {
  if (instance.server != kServer) return false;
  return store.open(quorix::platform::joinPath(instance.dataFolder, hi::kDaybookStoreName)).ok();
}

bool parseFilter(const char* filter, std::int32_t length, int& day, int& month) {
  if (filter == nullptr || length < 0 || static_cast<std::size_t>(length) != std::strlen(filter)) return false;
  int consumed = -1;
  if (std::sscanf(filter, "((date = %2d) and (month = %2d))%n", &day, &month, &consumed) != 2) return false;
  return consumed == length && day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

void release(DaybookInstance* instance) { delete self(instance); }

void putServerName(DaybookInstance* instance, const char* server) { self(instance)->server = server ? server : ""; }

void putPort(DaybookInstance* instance, std::int32_t port) { self(instance)->port = port; }

std::int32_t listServers(DaybookInstance*, DaybookTexts* names) {
  names->texts = static_cast<char**>(std::calloc(1, sizeof(char*)));
  names->count = 0;
  if (names->texts == nullptr || (names->texts[0] = copyText(kServer)) == nullptr) return kFailed;
  names->count = 1;
  return 1;
}

std::int32_t listDatabases(DaybookInstance* instance, const char*, const char*, const char*, DaybookBytes* records) {
  records->data = nullptr;
  records->size = 0;
  try {
    hi::DaybookStore store;
    std::vector<std::string> names;
    if (!openStore(*self(instance), store) || !store.databases(names)) return kFailed;
    std::vector<std::uint8_t> bytes(names.size() * DAYBOOK_DATABASE_RECORD_SIZE, 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
      putText(bytes.data() + i * DAYBOOK_DATABASE_RECORD_SIZE + DAYBOOK_DATABASE_NAME_OFFSET,
              DAYBOOK_DATABASE_RECORD_SIZE - DAYBOOK_DATABASE_NAME_OFFSET, names[i]);
    }
    return giveBytes(bytes, records) ? static_cast<std::int32_t>(names.size()) : kFailed;
  } catch (const std::bad_alloc&) {
    return kFailed;
  }
}

std::int32_t queryItems(DaybookInstance* instance, const char* database, const char*, const char*,
                        const char* filter, std::int32_t filterLength, DaybookBytes* records) {
  records->data = nullptr;
  records->size = 0;
  int day = 0, month = 0;
  if (database == nullptr || !parseFilter(filter, filterLength, day, month)) return kFailed;
  try {
    hi::DaybookStore store;
    std::vector<hi::HistoryItem> items;
    if (!openStore(*self(instance), store) || !store.itemsOn(database, day, month, items)) return kFailed;
    std::vector<std::uint8_t> bytes(items.size() * DAYBOOK_ITEM_RECORD_SIZE, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
      std::uint8_t* record = bytes.data() + i * DAYBOOK_ITEM_RECORD_SIZE;
      quorix::storeU32(record, items[i].id);
      putText(record + DAYBOOK_ITEM_TEXT_AT_110, DAYBOOK_ITEM_TEXT_AT_200 - DAYBOOK_ITEM_TEXT_AT_110,
              items[i].heading);
      putText(record + DAYBOOK_ITEM_TEXT_AT_200, DAYBOOK_ITEM_RECORD_SIZE - DAYBOOK_ITEM_TEXT_AT_200,
              items[i].subtitle);
    }
    return giveBytes(bytes, records) ? static_cast<std::int32_t>(items.size()) : kFailed;
  } catch (const std::bad_alloc&) {
    return kFailed;
  }
}

std::int32_t fetchItem(DaybookInstance* instance, const char* database, const char*, const char*,
                       std::int32_t itemId, char** text1, char** text2, char** text3) {
  *text1 = *text2 = *text3 = nullptr;
  if (database == nullptr || itemId <= 0) return kFailed;
  try {
    hi::DaybookStore store;
    hi::HistoryItem item;
    if (!openStore(*self(instance), store) || !store.item(database, static_cast<std::uint32_t>(itemId), item)) {
      return kFailed;
    }
    *text1 = copyText(item.story);
    *text2 = copyText(item.link);
    *text3 = copyText(database);
    if (*text1 == nullptr || *text2 == nullptr || *text3 == nullptr) return kFailed;
    return DAYBOOK_FETCH_OK;
  } catch (const std::bad_alloc&) {
    return kFailed;
  }
}

void freeBytes(DaybookInstance*, DaybookBytes* bytes) {
  std::free(bytes->data);
  bytes->data = nullptr;
  bytes->size = 0;
}

void freeTexts(DaybookInstance*, DaybookTexts* texts) {
  for (std::int32_t i = 0; texts->texts != nullptr && i < texts->count; ++i) std::free(texts->texts[i]);
  std::free(texts->texts);
  texts->texts = nullptr;
  texts->count = 0;
}

void freeText(DaybookInstance*, char* text) { std::free(text); }

constexpr DaybookCalls kCalls = {sizeof(DaybookCalls), release,    putServerName, putPort,  listServers,
                                 listDatabases,        queryItems, fetchItem,     freeBytes, freeTexts,
                                 freeText};

}  // namespace

extern "C" __attribute__((visibility("default"))) DaybookInstance* DaybookCreateInstance(const char* dataFolder) {
  Instance* instance = new (std::nothrow) Instance;
  if (instance == nullptr) return nullptr;
  instance->calls = &kCalls;
  try {
    instance->dataFolder = dataFolder != nullptr ? dataFolder : "";
  } catch (const std::bad_alloc&) {
    delete instance;
    return nullptr;
  }
  return instance;
}
