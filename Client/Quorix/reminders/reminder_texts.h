// The texts that the reminder windows show: the one-line description of a
// recurrence rule and of an action, the unit words, and the dates and times
// of the list and the alarm pop-up. English month and day names whatever
// the user's locale.
#pragma once

#include <cstdint>
#include <string>

#include "Client/Quorix/reminders/reminder_records.h"

namespace quorix::reminders {

// "Every 2 weeks on Monday, Thursday", "Every month on 15 th", "Every year
// on last Sunday of March, till 5 occurrence(s)", "No recurrence" ...; at
// most 109 characters.
std::string DescribeRecurrence(const RecurrenceRule& rule);
// "Show reminder", "Show reminder and beep", "Beep" or "None".
std::string DescribeAction(const ReminderAction& action);

// "Minutes", "Hours", "Days", "Weeks", "Months"; any other unit "Minutes".
const char* UnitWord(std::uint16_t unit);
// "%d " and the unit word: "30 Minutes".
std::string AmountText(std::uint16_t amount, std::uint16_t unit);

// strftime's conversions on a local time, in English: %a %A %b %B %d %Y %I
// %M %p %H %S and %%; the weekday comes from the date.
std::string FormatTime(const char* format, const SystemTime& time);
// The start column of the reminder list: "Tue, Mar 10, 2026 09:30 AM".
std::string ListStartText(const SystemTime& start);
// The time of an alarm pop-up: "Monday, Mar 03, 2003, 09:30 AM".
std::string AlarmTimeText(const SystemTime& fireTime);

}  // namespace quorix::reminders
