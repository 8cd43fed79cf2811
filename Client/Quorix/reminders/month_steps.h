// Month arithmetic of the occurrence computation: the day an ordinal names
// in a month, and stepping a time to the first of the following month.
//
// Steps move the local date and keep the local clock time, whatever
// daylight-saving change lies between (a clock time the change skips is
// moved on by the gap).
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

// The first day of the month after time's month, at time's local clock
// time; none when it lies beyond the accepted years.
std::optional<AbsoluteTime> ToFirstOfNextMonth(AbsoluteTime time,
                                               const platform::CalendarZone& zone = platform::processZone());

// The first day of the count-th month after time's month at its clock time
// (the time itself for 0).
std::optional<AbsoluteTime> AdvanceMonths(AbsoluteTime time, unsigned count,
                                          const platform::CalendarZone& zone = platform::processZone());

}  // namespace quorix::reminders
