// When a reminder goes off: its next occurrence from its start, advance
// notice, recurrence rule and last occurrence; the catching-up over
// occurrences that passed while nothing fired; whether it goes off within a
// window of minutes; and whether a queued copy is due.
//
// The arithmetic is on local dates and clock times in the caller's zone:
//  - the rule gives the dates of the series (recurrence_series.h), each at
//    the start's clock time; a clock time that a spring change skips rings
//    once, moved on by the gap (02:30 becomes 03:30), a time repeated in the
//    autumn rings once, at its first instance;
//  - the advance notice is taken off each due time afterwards: minutes and
//    hours as elapsed time, days, weeks (7 days) and months (30 days) as
//    calendar days at the same clock time; any other unit counts minutes;
//  - "ends after N" allows the first N occurrences of the series and "ends
//    on" those due on or before the end date, whether they went off or were
//    missed;
//  - a recurring reminder's occurrences are whole minutes; a reminder that
//    does not recur goes off at its start (seconds included) less the notice.
// The occurrence after the last one is the first whose alarm lies after it.
//
// "now" is the caller's local time; its seconds and milliseconds are not
// used. A reminder whose times cannot be read (an invalid start, last
// occurrence or end date, a rule that names no day) has no occurrence, and
// no computation produces a time past the year 30827.
#pragma once

#include "Client/Quorix/reminders/reminder_records.h"
#include "Common/time_layouts.h"
#include "Platform/time/local_calendar.h"

namespace quorix::reminders {

enum class OccurrenceResult : int {
  Upcoming = 1003,     // found, and not earlier than now
  Passed = 1004,       // found, but earlier than now
  NoOccurrence = -1003,
  WithinWindow = 1005,  // goes off between now and now + minutes, both included
  Missed = 1006,        // an occurrence passed without going off
  NotWithin = -1004,
};

// Upcoming or Passed with occurrence set to its local time (weekday filled,
// milliseconds 0), or NoOccurrence with occurrence unchanged. Reads the
// reminder only.
OccurrenceResult NextOccurrence(const ReminderRecord& reminder, const SystemTime& now, SystemTime& occurrence,
                                const platform::CalendarZone& zone = platform::processZone());

// As NextOccurrence; for Passed it moves on to the latest occurrence earlier
// than now, records it as the reminder's last occurrence (to the minute,
// hasLastOccurrence 1, occurrenceCount unchanged) and reports it. For the
// other results the reminder is unchanged.
OccurrenceResult AdvanceOccurrence(ReminderRecord& reminder, const SystemTime& now, SystemTime& occurrence,
                                   const platform::CalendarZone& zone = platform::processZone());

// AdvanceOccurrence, then: WithinWindow when the next occurrence lies within
// minutes of now, Missed (with the latest passed occurrence, the reminder
// updated) when one passed, else NotWithin.
OccurrenceResult FiresWithin(ReminderRecord& reminder, const SystemTime& now, unsigned minutes,
                             SystemTime& occurrence, const platform::CalendarZone& zone = platform::processZone());

// 1 when the copy's fireTime, to the minute, is not later than now, else 0.
int IsDueNow(const ReminderRecord& pending, const SystemTime& now);

}  // namespace quorix::reminders
