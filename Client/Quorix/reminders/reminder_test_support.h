// Helpers of the reminder tests: zones of the tz database chosen by name
// (never the process's or the machine's zone) and short ways to write local
// times.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "Common/time_layouts.h"
#include "Platform/local_calendar.h"

namespace quorix::reminders::testing {

// A zone of the tz database, loaded once per test program.
inline const platform::CalendarZone& zoneNamed(const std::string& name) {
  static std::map<std::string, std::shared_ptr<const platform::CalendarZone>> zones;
  auto& zone = zones[name];
  if (!zone) zone = platform::namedZone(name);
  if (!zone) throw std::runtime_error("no zone " + name);
  return *zone;
}

inline const platform::CalendarZone& utcZone() { return zoneNamed("UTC"); }
// Summer time from the last Sunday of March 02:00 to the last Sunday of
// October 03:00.
inline const platform::CalendarZone& berlinZone() { return zoneNamed("Europe/Berlin"); }
// Summer time from the second Sunday of March 02:00 to the first Sunday of
// November 02:00.
inline const platform::CalendarZone& newYorkZone() { return zoneNamed("America/New_York"); }

inline SystemTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  SystemTime time;
  time.year = static_cast<std::uint16_t>(year);
  time.month = static_cast<std::uint16_t>(month);
  time.day = static_cast<std::uint16_t>(day);
  time.hour = static_cast<std::uint16_t>(hour);
  time.minute = static_cast<std::uint16_t>(minute);
  time.second = static_cast<std::uint16_t>(second);
  return time;
}

// "YYYY-MM-DD hh:mm:ss" of a time, for readable expectations.
inline std::string text(const SystemTime& time) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{time.year}, unsigned{time.month},
                unsigned{time.day}, unsigned{time.hour}, unsigned{time.minute}, unsigned{time.second});
  return buffer;
}

}  // namespace quorix::reminders::testing
