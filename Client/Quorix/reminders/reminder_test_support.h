// Helpers of the reminder tests: a fixed local zone for the test process and
// short ways to write local times.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "Common/time_layouts.h"

namespace quorix::reminders::testing {

// Sets TZ of this process for the test's lifetime and restores it after.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

inline constexpr const char* kUtcZone = "UTC0";
// Central European time: summer time from the last Sunday of March 02:00 to
// the last Sunday of October 03:00.
inline constexpr const char* kCentralEuropeZone = "CET-1CEST,M3.5.0,M10.5.0/3";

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
