#include "Client/history/today_item.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <random>

#include "Client/history/daybook_abi.h"
#include "Common/byte_codec.h"

namespace quorix::history {
namespace {

using Report = std::function<void(const std::string&)>;

std::unique_ptr<HistoryComponent> createInstance(HistoryComponentFactory& factory, const Report& report) {
  std::string failure;
  std::unique_ptr<HistoryComponent> instance = factory.create(failure);
  if (!instance && report) report(failure);
  return instance;
}

// The slots keep at most five names, empty ones included (they are skipped).
bool ListHistoryServers(HistoryComponentFactory& factory, const Report& report,
                        std::array<std::string, kMaxServerSlots>& slots) {
  std::unique_ptr<HistoryComponent> instance = createInstance(factory, report);
  if (!instance) return false;
  instance->putPort(kServerListPort);
  instance->putServerName("");
  std::vector<std::string> names;
  const int count = instance->listServers(names);
  if (count < 0) return false;
  const std::size_t kept = std::min({static_cast<std::size_t>(count), names.size(), kMaxServerSlots});
  for (std::size_t i = 0; i < kept; ++i) slots[i] = names[i];
  return true;
}

// count: the component's count, checked against the bytes it delivered.
bool ListServerDatabases(HistoryComponentFactory& factory, const Report& report, const TodayRequest& request,
                         const std::string& server, std::vector<std::uint8_t>& records, int& count) {
  std::unique_ptr<HistoryComponent> instance = createInstance(factory, report);
  if (!instance) return false;
  instance->putPort(request.port);
  instance->putServerName(server);
  count = instance->listDatabases(kDatabaseListName, kDatabaseListPassword, kDatabaseListPassword, records);
  return count >= 0;
}

std::string FindServerWithDatabase(HistoryComponentFactory& factory, const Report& report,
                                   const TodayRequest& request,
                                   const std::array<std::string, kMaxServerSlots>& slots) {
  for (const std::string& server : slots) {
    if (server.empty()) continue;
    std::vector<std::uint8_t> records;
    int count = 0;
    if (!ListServerDatabases(factory, report, request, server, records, count)) continue;
    if (IsDatabaseListed(records, count, request.database)) return server;
  }
  return {};
}

}  // namespace

std::string TodayFilter(const SystemTime& local) {
  char text[64];
  std::snprintf(text, sizeof text, "((date = %d) and (month = %d))", local.day, local.month);
  return text;
}

std::string RecordText(const std::uint8_t* record, std::size_t offset, std::size_t end) {
  const char* start = reinterpret_cast<const char*>(record + offset);
  const std::size_t limit = end - offset;
  const void* nul = std::memchr(start, '\0', limit);
  return std::string(start, nul != nullptr ? static_cast<const char*>(nul) - start : limit);
}

bool IsDatabaseListed(const std::vector<std::uint8_t>& records, int count, const std::string& database) {
  if (count <= 0) return false;
  // Only whole records the component really delivered are read.
  const std::size_t whole = std::min(static_cast<std::size_t>(count), records.size() / DAYBOOK_DATABASE_RECORD_SIZE);
  for (std::size_t i = 0; i < whole; ++i) {
    const std::uint8_t* record = records.data() + i * DAYBOOK_DATABASE_RECORD_SIZE;
    if (RecordText(record, DAYBOOK_DATABASE_NAME_OFFSET, DAYBOOK_DATABASE_RECORD_SIZE) == database) return true;
  }
  return false;
}

std::size_t PickRandomIndex(std::time_t seed, std::size_t count) {
  std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(seed));
  return static_cast<std::size_t>(generator()) % count;
}

TodayResult GetTodayItem(HistoryComponentFactory& factory, const TodayRequest& request, std::time_t now,
                         const SystemTime& local, TodayTexts& out, const Report& report) {
  std::array<std::string, kMaxServerSlots> slots;
  std::string server;
  if (ListHistoryServers(factory, report, slots)) server = FindServerWithDatabase(factory, report, request, slots);
  if (server.empty()) server = kFallbackServer;
  if (server.size() >= kServerNameBuffer) return TodayResult::NoItem;

  const std::string filter = TodayFilter(local);
  std::vector<std::uint8_t> items;
  int count = 0;
  {
    std::unique_ptr<HistoryComponent> instance = createInstance(factory, report);
    if (!instance) return TodayResult::NoItem;
    instance->putPort(request.port);
    instance->putServerName(server);
    count = instance->queryItems(request.database, request.user, request.password, filter,
                                 static_cast<int>(filter.size()), items);
  }
  if (count <= 0) return TodayResult::NoItem;
  // A count larger than the records delivered is cut to what arrived.
  const std::size_t whole = std::min(static_cast<std::size_t>(count), items.size() / DAYBOOK_ITEM_RECORD_SIZE);
  if (whole == 0) return TodayResult::NoItem;
  const std::uint8_t* item = items.data() + PickRandomIndex(now, whole) * DAYBOOK_ITEM_RECORD_SIZE;

  std::string fetched1, fetched2, fetched3;
  {
    std::unique_ptr<HistoryComponent> instance = createInstance(factory, report);
    if (!instance) return TodayResult::FetchFailed;
    instance->putPort(request.port);
    instance->putServerName(server);
    const int status = instance->fetchItem(request.database, request.user, request.password, loadU32(item),
                                           fetched1, fetched2, fetched3);
    if (status != DAYBOOK_FETCH_OK) return TodayResult::FetchFailed;
  }
  out.text1 = std::move(fetched1);
  out.text2 = RecordText(item, DAYBOOK_ITEM_TEXT_AT_200, DAYBOOK_ITEM_RECORD_SIZE);
  out.text3 = RecordText(item, DAYBOOK_ITEM_TEXT_AT_110, DAYBOOK_ITEM_RECORD_SIZE);
  out.text4 = std::move(fetched2);
  return TodayResult::Item;
}

}  // namespace quorix::history
