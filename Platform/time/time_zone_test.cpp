#include "Platform/time/time_zone.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quorix::platform {
namespace {

struct ZoneCase {
  const char* name;  // test name
  const char* tz;
  std::int32_t bias;
  std::int32_t daylightBias;
  SystemTime standardDate;
  SystemTime daylightDate;
  const char* standardName;
  const char* daylightName;
};

// The zone's rules in 2024, as the block states them.
const ZoneCase kZones[] = {
    {"Berlin", "Europe/Berlin", -60, -60, {0, 10, 0, 5, 3, 0, 0, 0}, {0, 3, 0, 5, 2, 0, 0, 0}, "CET", "CEST"},
    {"NewYork", "America/New_York", 300, -60, {0, 11, 0, 1, 2, 0, 0, 0}, {0, 3, 0, 2, 2, 0, 0, 0}, "EST", "EDT"},
    {"Sydney", "Australia/Sydney", -600, -60, {0, 4, 0, 1, 3, 0, 0, 0}, {0, 10, 0, 1, 2, 0, 0, 0}, "AEST", "AEDT"},
    // The database marks winter as Dublin's "daylight" period; peers expect summer.
    {"Dublin", "Europe/Dublin", 0, -60, {0, 10, 0, 5, 2, 0, 0, 0}, {0, 3, 0, 5, 1, 0, 0, 0}, "GMT", "IST"},
    {"Tokyo", "Asia/Tokyo", -540, 0, {}, {}, "JST", "JST"},
    {"Utc", "UTC", 0, 0, {}, {}, "UTC", "UTC"},
    {"Kolkata", "Asia/Kolkata", -330, 0, {}, {}, "IST", "IST"},
};

class TimeZoneBlock : public ::testing::TestWithParam<ZoneCase> {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    saved_ = old ? old : "";
    hadTz_ = old != nullptr;
  }
  void TearDown() override {
    if (hadTz_) {
      ::setenv("TZ", saved_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  std::string saved_;
  bool hadTz_ = false;
};

TEST_P(TimeZoneBlock, DescribesTheZonesRulesOfTheYear) {
  const ZoneCase& zone = GetParam();
  ::setenv("TZ", zone.tz, 1);
  const TimeZoneInformation info = buildTimeZoneInformation(2024, LocalZoneProbe());
  EXPECT_EQ(info.bias, zone.bias);
  EXPECT_EQ(info.standardBias, 0);
  EXPECT_EQ(info.daylightBias, zone.daylightBias);
  EXPECT_EQ(info.standardDate, zone.standardDate);
  EXPECT_EQ(info.daylightDate, zone.daylightDate);
  EXPECT_EQ(zoneName(info.standardName), zone.standardName);
  EXPECT_EQ(zoneName(info.daylightName), zone.daylightName);
}

INSTANTIATE_TEST_SUITE_P(Zones, TimeZoneBlock, ::testing::ValuesIn(kZones),
                         [](const auto& info) { return std::string(info.param.name); });

struct RuleCase {
  const char* name;
  int year, month, mday, wday, hour;
  std::uint16_t expectedDay;
};

const RuleCase kRules[] = {
    {"FirstSunday", 2024, 11, 3, 0, 2, 1},
    {"SecondSunday", 2024, 3, 10, 0, 2, 2},
    {"FourthNotLast", 2024, 3, 24, 0, 2, 4},   // 24 + 7 = 31 still in March
    {"LastOf31Days", 2024, 3, 31, 0, 2, 5},
    {"LastOf30Days", 2024, 4, 28, 0, 2, 5},
    {"FourthThursdayOfLeapFebruary", 2024, 2, 22, 4, 0, 4},  // the 29th is a Thursday too
    {"LastThursdayOfLeapFebruary", 2024, 2, 29, 4, 0, 5},
};

class OccurrenceRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(OccurrenceRule, NamesTheNthOrLastWeekday) {
  const RuleCase& c = GetParam();
  std::tm local{};
  local.tm_year = c.year - 1900;
  local.tm_mon = c.month - 1;
  local.tm_mday = c.mday;
  local.tm_wday = c.wday;
  local.tm_hour = c.hour;
  const SystemTime rule = occurrenceRule(local);
  EXPECT_EQ(rule.year, 0);
  EXPECT_EQ(rule.month, c.month);
  EXPECT_EQ(rule.dayOfWeek, c.wday);
  EXPECT_EQ(rule.day, c.expectedDay);
  EXPECT_EQ(rule.hour, c.hour);
}

INSTANTIATE_TEST_SUITE_P(Dates, OccurrenceRule, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::platform
