// Month arithmetic of the occurrence computation: the day an ordinal names
// in a month, and stepping a time to the first of the following month.
//
// Steps are whole days of 86,400 seconds added to the absolute time, so a
// daylight-saving change between the two times moves the local clock time of
// the result by the size of the change.
#pragma once

#include <optional>

#include "Client/Quorix/reminders/local_time.h"

namespace quorix::reminders {

// The day of the month on which the (ordinal + 1)-th given weekday falls
// (ordinal 0 to 3), or the last such day (ordinal 4). weekday is 0 Sunday
// to 6 Saturday. None for an ordinal above 4, a weekday above 6 or an
// invalid month.
std::optional<int> NthWeekdayOfMonth(int year, int month, int ordinal, int weekday);

// Day ordinal + 1 (ordinal 0 to 3) or the month's last day (ordinal 4);
// none for an ordinal above 4 or an invalid month.
std::optional<int> NthDayOfMonth(int year, int month, int ordinal);

// The first day of the month after time's month, reached by adding whole
// days; none when it lies beyond the accepted years.
std::optional<AbsoluteTime> ToFirstOfNextMonth(AbsoluteTime time);

// ToFirstOfNextMonth applied count times (the time itself for 0).
std::optional<AbsoluteTime> AdvanceMonths(AbsoluteTime time, unsigned count);

}  // namespace quorix::reminders
