// The calendar file the history store is filled from
// (Client/history/daybook/calendar_history.h): any text parses without harm
// into items with real dates, no more than the file may hold.
#include "Client/history/daybook/calendar_history.h"

#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::history;
  std::vector<CalendarItem> items;
  const CalendarParse parse = parseCalendarHistory(std::string_view(reinterpret_cast<const char*>(data), size), items);
  QX_FUZZ_CHECK(items.size() <= kMaxCalendarItems);
  for (const CalendarItem& item : items) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    QX_FUZZ_CHECK(item.month >= 1 && item.month <= 12 && item.day >= 1 && item.day <= kDays[item.month - 1]);
  }
  if (parse.error != CalendarError::None) QX_FUZZ_CHECK(parse.line >= 1);
  QX_FUZZ_CHECK(describe(parse.error) != nullptr);
  return 0;
}
