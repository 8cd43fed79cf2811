#include "Platform/time/time_zone_install.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <filesystem>
#include <optional>
#include <string>

#include "Platform/files/file_io.h"
#include "Platform/testing/temp_folder.h"
#include "Platform/time/time_zone.h"

namespace quorix::platform {
namespace {

TimeZoneInformation easternZone() {
  TimeZoneInformation zone;
  zone.bias = 300;
  setZoneName(zone.standardName, "EST");
  setZoneName(zone.daylightName, "EDT");
  zone.daylightBias = -60;
  zone.daylightDate = SystemTime{0, 3, 0, 2, 2, 0, 0, 0};
  zone.standardDate = SystemTime{0, 11, 0, 1, 2, 0, 0, 0};
  return zone;
}

TEST(PosixTzRule, Table) {
  struct Case {
    const char* name;
    TimeZoneInformation zone;
    std::string expected;
  };
  TimeZoneInformation utc;
  setZoneName(utc.standardName, "UTC");
  TimeZoneInformation india;
  india.bias = -330;
  setZoneName(india.standardName, "India Standard Time");
  TimeZoneInformation unnamed;
  unnamed.bias = 60;
  TimeZoneInformation absoluteDates = easternZone();
  absoluteDates.daylightDate.year = 2026;
  const Case cases[] = {
      {"eastern", easternZone(), "<EST>5<EDT>4,M3.2.0/2:00:00,M11.1.0/2:00:00"},
      {"utc", utc, "<UTC>0"},
      {"half hour east, long name", india, "<IndiaStandardTime>-5:30"},
      {"no name", unnamed, "<STD>1"},
      {"absolute dates have no daylight part", absoluteDates, "<EST>5"},
  };
  for (const Case& c : cases) EXPECT_EQ(posixTzRule(c.zone), c.expected) << c.name;
}

// Runs fn with the process's zone read from file, then restores TZ.
template <typename F>
void withZoneFile(const std::string& file, F fn) {
  const char* old = std::getenv("TZ");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TZ", (":" + file).c_str(), 1);
  ::tzset();
  fn();
  if (saved) {
    ::setenv("TZ", saved->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST(InstallTimeZone, WrittenFileGivesTheSameZoneBackThroughTheCLibrary) {
  const testing::TempFolder folder("qx-zone");
  ASSERT_FALSE(folder.path().empty());
  const std::string file = folder / "localtime";
  ASSERT_EQ(installTimeZone(easternZone(), file), ZoneInstallCode::Ok);

  withZoneFile(file, [] {
    std::tm local{};
    const std::time_t summerNoonUtc = 1782907200;  // 2026-07-01 12:00 UTC
    ASSERT_NE(::localtime_r(&summerNoonUtc, &local), nullptr);
    EXPECT_EQ(local.tm_hour, 8);
    EXPECT_EQ(local.tm_isdst, 1);
    const std::time_t winterNoonUtc = 1768478400;  // 2026-01-15 12:00 UTC
    ASSERT_NE(::localtime_r(&winterNoonUtc, &local), nullptr);
    EXPECT_EQ(local.tm_hour, 7);

    const TimeZoneInformation back = buildTimeZoneInformation(2026, LocalZoneProbe());
    const TimeZoneInformation original = easternZone();
    EXPECT_EQ(back.bias, original.bias);
    EXPECT_EQ(back.daylightBias, original.daylightBias);
    EXPECT_EQ(back.daylightDate, original.daylightDate);
    EXPECT_EQ(back.standardDate.month, original.standardDate.month);
    EXPECT_EQ(back.standardDate.day, original.standardDate.day);
  });
}

TEST(InstallTimeZone, UnwritableTargetFailsAndLeavesNothing) {
  EXPECT_NE(installTimeZone(easternZone(), "/proc/qx-no-such-folder/localtime"), ZoneInstallCode::Ok);
}

TEST(InstallTimeZone, BiasesPastADayWriteNothing) {
  const testing::TempFolder folder("qx-zone");
  ASSERT_FALSE(folder.path().empty());
  const std::string file = folder / "localtime";
  TimeZoneInformation hostile = easternZone();
  hostile.standardBias = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(installTimeZone(hostile, file), ZoneInstallCode::Invalid);
  EXPECT_EQ(pathKind(file), PathKind::Missing);
  // The rule text itself never overflows, whatever the block holds.
  hostile.bias = std::numeric_limits<std::int32_t>::min();
  hostile.standardBias = 0;
  EXPECT_EQ(posixTzRule(hostile).rfind("<EST>-35791394:08<EDT>-35791395:08,", 0), 0u) << posixTzRule(hostile);
}

}  // namespace
}  // namespace quorix::platform
