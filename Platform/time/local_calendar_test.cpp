#include "Platform/time/local_calendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace quorix::platform {
namespace {

// Sets TZ of this process for the test's lifetime and restores it after.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneForTest() {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ZoneForTest(const ZoneForTest&) = delete;
  ZoneForTest& operator=(const ZoneForTest&) = delete;

 private:
  std::optional<std::string> saved_;
};

constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST(LocalCalendar, ConvertsBothWaysInTheProcessZone) {
  struct Case {
    const char* name;
    const char* zone;
    std::time_t seconds;
    int year, month, day, hour, minute, second, weekday, dst;
    const char* ctime;
  } cases[] = {
      {"the epoch in UTC", "UTC0", 0, 1970, 1, 1, 0, 0, 0, 4, 0, "Thu Jan  1 00:00:00 1970\n"},
      {"winter in central Europe", kCentralEurope, 1'700'000'000, 2023, 11, 14, 23, 13, 20, 2, 0,
       "Tue Nov 14 23:13:20 2023\n"},
      {"summer in central Europe", kCentralEurope, 1'720'000'000, 2024, 7, 3, 11, 46, 40, 3, 1,
       "Wed Jul  3 11:46:40 2024\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoneForTest zone(c.zone);
    std::tm fields{};
    ASSERT_TRUE(toLocalCalendar(c.seconds, fields));
    EXPECT_EQ(fields.tm_year + 1900, c.year);
    EXPECT_EQ(fields.tm_mon + 1, c.month);
    EXPECT_EQ(fields.tm_mday, c.day);
    EXPECT_EQ(fields.tm_hour, c.hour);
    EXPECT_EQ(fields.tm_min, c.minute);
    EXPECT_EQ(fields.tm_sec, c.second);
    EXPECT_EQ(fields.tm_wday, c.weekday);
    EXPECT_EQ(fields.tm_isdst, c.dst);
    fields.tm_isdst = -1;
    EXPECT_EQ(fromLocalCalendar(fields), std::optional<std::time_t>(c.seconds));
    EXPECT_EQ(ctimeText(c.seconds), c.ctime);
  }
}

TEST(LocalCalendar, FieldsOutOfRangeAreNormalised) {
  ZoneForTest zone("UTC0");
  struct Case {
    const char* name;
    int year, month, day, hour, minute, second;
    std::time_t expected;
  } cases[] = {
      {"the day after the last of January", 1970, 1, 32, 0, 0, 0, 31 * 86400},
      {"the hour after the last of a day", 1970, 1, 1, 24, 0, 0, 86400},
      {"the last second before 1970", 1969, 12, 31, 23, 59, 59, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::tm fields{};
    fields.tm_year = c.year - 1900;
    fields.tm_mon = c.month - 1;
    fields.tm_mday = c.day;
    fields.tm_hour = c.hour;
    fields.tm_min = c.minute;
    fields.tm_sec = c.second;
    fields.tm_isdst = -1;
    EXPECT_EQ(fromLocalCalendar(fields), std::optional<std::time_t>(c.expected));
  }
}

TEST(LocalCalendar, SecondsBeyondTheCalendarGiveNoFields) {
  std::tm fields{};
  fields.tm_year = 7;
  EXPECT_FALSE(toLocalCalendar(std::numeric_limits<std::time_t>::max(), fields));
  EXPECT_EQ(fields.tm_year, 7);
  EXPECT_EQ(ctimeText(std::numeric_limits<std::time_t>::max()), "\n");
}

}  // namespace
}  // namespace quorix::platform
