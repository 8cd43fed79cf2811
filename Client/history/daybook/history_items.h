// Turning calendar items into the component's history items: the event's
// text is the story, its year the line after the date ("every year" for
// events without one), and the heading is left empty so the window shows
// its own.
#pragma once

#include <vector>

#include "Client/history/daybook/calendar_history.h"
#include "Client/history/daybook/daybook_store.h"

namespace quorix::history {

inline constexpr const char* kEveryYear = "every year";

std::vector<HistoryItem> historyItemsOf(const std::vector<CalendarItem>& items);

}  // namespace quorix::history
