// Conversions between seconds since 1970 and the local calendar of the
// process's time zone (TZ, else the system's zone), through the C library,
// which knows the zone's daylight-saving rules. The clock interface says
// what time it is; these only convert.
#pragma once

#include <ctime>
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

}  // namespace quorix::platform
