// Conversions between seconds since 1970 and a local calendar.
//
// The process's zone (TZ, else the system's zone) goes through the C
// library, which knows the zone's daylight-saving rules. A CalendarZone
// names the zone a conversion uses: the process's zone, a zone of the tz
// database chosen by name (so a test can pick its zone without touching the
// process's or the machine's), or a fixed offset. The clock interface says
// what time it is; these only convert.
#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace quorix::platform {

// The local calendar fields of seconds (localtime_r); false when the C
// library cannot represent them (out is then unchanged).
bool toLocalCalendar(std::time_t seconds, std::tm& out);

// The seconds of local calendar fields (mktime, with tm_isdst as given: -1
// lets the zone decide). Fields out of range are normalised as mktime does;
// none when the C library cannot convert them.
std::optional<std::time_t> fromLocalCalendar(const std::tm& fields);

// The local time as ctime() prints it ("Thu Mar 28 14:05:09 2024\n"); "\n"
// alone when the time cannot be converted.
std::string ctimeText(std::time_t seconds);

// A time zone as far as calendar conversions need it: the offset from UTC
// in effect at each instant. Offsets are assumed to change at most once
// within any two days, which every zone of the tz database keeps to in the
// years a calendar of ours holds.
class CalendarZone {
 public:
  virtual ~CalendarZone() = default;
  // Seconds east of UTC (local = UTC + offset) at the instant.
  virtual long utcOffsetAt(std::time_t instant) const = 0;
};

// The process's zone through the C library (follows TZ and tzset).
const CalendarZone& processZone();
// A zone of the tz database ("Europe/Berlin"), read from the system's zone
// files; null when there is no zone of that name.
std::shared_ptr<const CalendarZone> namedZone(const std::string& name);
// A zone that is always offsetSeconds east of UTC.
std::shared_ptr<const CalendarZone> fixedOffsetZone(long offsetSeconds);

// The local fields of seconds in the zone: year to second, tm_wday and
// tm_yday; tm_isdst 0, tm_gmtoff the offset. Always succeeds.
std::tm toLocalCalendar(std::time_t seconds, const CalendarZone& zone);

// Which instant a local time names when the clocks went back and it came
// twice.
enum class RepeatedTime { earliest, latest };

// The instant of a local date and clock time (tm_year, tm_mon, tm_mday,
// tm_hour, tm_min, tm_sec; out-of-range fields are normalised, tm_isdst is
// not read). A local time that the clocks skipped when they went forward
// names the instant the gap's length after it would have been (02:30 in a
// gap from 02:00 to 03:00 is 03:30); a repeated one names its first or last
// instance as chosen.
std::time_t fromLocalCalendar(const std::tm& fields, const CalendarZone& zone,
                              RepeatedTime repeated = RepeatedTime::earliest);

}  // namespace quorix::platform
