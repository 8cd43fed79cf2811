#include "Client/history/daybook/history_items.h"

namespace quorix::history {

std::vector<HistoryItem> historyItemsOf(const std::vector<CalendarItem>& items) {
  std::vector<HistoryItem> out;
  out.reserve(items.size());
  for (const CalendarItem& c : items) {
    HistoryItem item;
    item.day = c.day;
    item.month = c.month;
    item.subtitle = c.year.empty() ? kEveryYear : c.year;
    item.story = c.text;
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace quorix::history
