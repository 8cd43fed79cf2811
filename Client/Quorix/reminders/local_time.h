// Local calendar times of the reminders and their absolute form (whole
// seconds since 1970). The conversion goes through a zone of the platform's
// local calendar (the process's zone unless the caller names another, as the
// clock does); a local time that the clocks skipped names the instant the
// gap's length later, a repeated one its first instance unless asked
// otherwise. The current time comes from a clock.
//
// Only dates a reminder record can hold are accepted: years 1601 to 30827
// (what the 16-bit year of the packed time allows without wrapping), a month
// of 1 to 12 and a day that exists in that month. Conversions that would
// leave that range answer "no time" instead of a wrapped or normalised one.
#pragma once

#include <cstdint>
#include <optional>

#include "Common/time_layouts.h"
#include "Platform/time/clock.h"
#include "Platform/time/local_calendar.h"

namespace quorix::reminders {

using AbsoluteTime = std::int64_t;

inline constexpr int kFirstYear = 1601;
inline constexpr int kLastYear = 30827;
inline constexpr AbsoluteTime kSecondsPerMinute = 60;
inline constexpr AbsoluteTime kSecondsPerHour = 3600;
inline constexpr AbsoluteTime kSecondsPerDay = 86400;

// A local wall-clock time to the minute or second, as plain numbers.
struct LocalFields {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 0;  // 0 Sunday to 6 Saturday (filled by toLocal)
};

bool isLeapYear(int year);
// 0 for a month outside 1 to 12.
int daysInMonth(int year, int month);
// 0 Sunday to 6 Saturday, from the calendar alone (proleptic Gregorian).
int weekdayOfDate(int year, int month, int day);

// True when year, month and day name a real date in the accepted range.
bool isValidDate(int year, int month, int day);
// A valid date with hour < 24, minute < 60, second < 60 and milliseconds
// < 1000; the weekday field is not looked at.
bool isValidRecordTime(const SystemTime& time);

// The absolute time of a local date and clock time; none when the fields are
// not a valid time in the accepted range.
std::optional<AbsoluteTime> toAbsolute(const LocalFields& local,
                                       const platform::CalendarZone& zone = platform::processZone(),
                                       platform::RepeatedTime repeated = platform::RepeatedTime::earliest);
// The local fields of an absolute time; none when its year lies outside the
// accepted range.
std::optional<LocalFields> toLocal(AbsoluteTime time, const platform::CalendarZone& zone = platform::processZone());

// Year to second of the fields; weekday from the fields; milliseconds 0.
SystemTime systemTimeOf(const LocalFields& local);

// The current local time of the clock, to the millisecond (used for the
// defaults of new records); all zero when its year lies outside the
// accepted range. Without a clock: the process's real clock.
SystemTime currentLocalTime(const platform::Clock& clock);
SystemTime currentLocalTime();

}  // namespace quorix::reminders
