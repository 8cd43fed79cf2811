#include <gtest/gtest.h>

#include <string>

#include "Platform/time/civil_days.h"
#include "Platform/time/clock.h"
#include "Platform/time/local_calendar.h"

namespace quorix::platform {
namespace {

std::time_t utc(int year, int month, int day, int hour, int minute, int second = 0) {
  return static_cast<std::time_t>(daysFromCivil(CivilDate{year, month, day}) * 86400 + hour * 3600 + minute * 60 +
                                  second);
}

std::tm localFields(int year, int month, int day, int hour, int minute, int second = 0) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return fields;
}

std::string text(const std::tm& f) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d wd%d %+ld", f.tm_year + 1900, f.tm_mon + 1,
                f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec, f.tm_wday, f.tm_gmtoff);
  return buffer;
}

TEST(CivilDays, RoundTripAndWeekdays) {
  for (std::int64_t days = -200000; days <= 11000000; days += 997) {
    EXPECT_EQ(daysFromCivil(civilFromDays(days)), days);
  }
  EXPECT_EQ(daysFromCivil(CivilDate{1970, 1, 1}), 0);
  EXPECT_EQ((civilFromDays(-1)), (CivilDate{1969, 12, 31}));
  EXPECT_EQ((civilFromDays(daysFromCivil(CivilDate{2028, 2, 29}) + 1)), (CivilDate{2028, 3, 1}));
  EXPECT_EQ(weekdayOf(CivilDate{1970, 1, 1}), 4);
  EXPECT_EQ(weekdayOf(CivilDate{2026, 3, 29}), 0);
  EXPECT_EQ(weekdayOf(CivilDate{1601, 1, 1}), 1);
  EXPECT_EQ(daysInMonth(2100, 2), 28);
  EXPECT_EQ(daysInMonth(2000, 2), 29);
  EXPECT_EQ(daysInMonth(2026, 13), 0);
}

TEST(CalendarZone, UnknownZoneNamesGiveNoZone) {
  EXPECT_EQ(namedZone(""), nullptr);
  EXPECT_EQ(namedZone("Nowhere/Atlantis"), nullptr);
  EXPECT_NE(namedZone("Europe/Berlin"), nullptr);
}

// Local times that the clocks skip or repeat, in two zones with daylight
// saving: a skipped one rings the gap's length later, a repeated one at its
// first (or, when asked, its last) instance.
TEST(CalendarZone, LocalTimesOfTheDaylightChanges) {
  struct Case {
    const char* name;
    const char* zone;
    std::tm local;
    std::time_t earliest;
    std::time_t latest;
    const char* readBack;  // the local fields of the earliest instant
  } cases[] = {
      {"Berlin, winter", "Europe/Berlin", localFields(2026, 1, 15, 12, 0), utc(2026, 1, 15, 11, 0),
       utc(2026, 1, 15, 11, 0), "2026-01-15 12:00:00 wd4 +3600"},
      {"Berlin, summer", "Europe/Berlin", localFields(2026, 7, 15, 12, 0), utc(2026, 7, 15, 10, 0),
       utc(2026, 7, 15, 10, 0), "2026-07-15 12:00:00 wd3 +7200"},
      {"Berlin, the minute before the gap", "Europe/Berlin", localFields(2026, 3, 29, 1, 59),
       utc(2026, 3, 29, 0, 59), utc(2026, 3, 29, 0, 59), "2026-03-29 01:59:00 wd0 +3600"},
      {"Berlin, inside the gap", "Europe/Berlin", localFields(2026, 3, 29, 2, 30), utc(2026, 3, 29, 1, 30),
       utc(2026, 3, 29, 1, 30), "2026-03-29 03:30:00 wd0 +7200"},
      {"Berlin, the end of the gap", "Europe/Berlin", localFields(2026, 3, 29, 3, 0), utc(2026, 3, 29, 1, 0),
       utc(2026, 3, 29, 1, 0), "2026-03-29 03:00:00 wd0 +7200"},
      {"Berlin, the repeated hour", "Europe/Berlin", localFields(2026, 10, 25, 2, 30), utc(2026, 10, 25, 0, 30),
       utc(2026, 10, 25, 1, 30), "2026-10-25 02:30:00 wd0 +7200"},
      {"Berlin, after the repeated hour", "Europe/Berlin", localFields(2026, 10, 25, 3, 0),
       utc(2026, 10, 25, 2, 0), utc(2026, 10, 25, 2, 0), "2026-10-25 03:00:00 wd0 +3600"},
      {"New York, inside the gap", "America/New_York", localFields(2026, 3, 8, 2, 15), utc(2026, 3, 8, 7, 15),
       utc(2026, 3, 8, 7, 15), "2026-03-08 03:15:00 wd0 -14400"},
      {"New York, the repeated hour", "America/New_York", localFields(2026, 11, 1, 1, 30),
       utc(2026, 11, 1, 5, 30), utc(2026, 11, 1, 6, 30), "2026-11-01 01:30:00 wd0 -14400"},
      {"New York, normalised fields", "America/New_York", localFields(2026, 12, 32, 24, 0),
       utc(2027, 1, 2, 5, 0), utc(2027, 1, 2, 5, 0), "2027-01-02 00:00:00 wd6 -18000"},
      {"Berlin, far past", "Europe/Berlin", localFields(1601, 1, 1, 0, 0), utc(1600, 12, 31, 23, 6, 32),
       utc(1600, 12, 31, 23, 6, 32), "1601-01-01 00:00:00 wd1 +3208"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto zone = namedZone(c.zone);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(fromLocalCalendar(c.local, *zone), c.earliest);
    EXPECT_EQ(fromLocalCalendar(c.local, *zone, RepeatedTime::latest), c.latest);
    EXPECT_EQ(text(toLocalCalendar(c.earliest, *zone)), c.readBack);
  }
}

TEST(CalendarZone, EveryInstantReadsBackThroughItsLocalFields) {
  for (const char* name : {"Europe/Berlin", "America/New_York"}) {
    SCOPED_TRACE(name);
    const auto zone = namedZone(name);
    ASSERT_NE(zone, nullptr);
    // Every 17 minutes over two years, both changes of each year included.
    for (std::time_t t = utc(2026, 1, 1, 0, 0); t < utc(2028, 1, 1, 0, 0); t += 17 * 60) {
      const std::tm local = toLocalCalendar(t, *zone);
      const std::time_t first = fromLocalCalendar(local, *zone);
      const std::time_t last = fromLocalCalendar(local, *zone, RepeatedTime::latest);
      ASSERT_TRUE(first == t || last == t) << text(local);
    }
  }
}

TEST(CalendarZone, ProcessZoneAgreesWithTheCLibrary) {
  for (std::time_t t = utc(2026, 3, 1, 0, 0); t < utc(2026, 12, 1, 0, 0); t += 7 * 3600 + 13) {
    std::tm library{};
    ASSERT_TRUE(toLocalCalendar(t, library));
    const std::tm ours = toLocalCalendar(t, processZone());
    EXPECT_EQ(text(ours), text(library));
  }
}

TEST(CalendarZone, FixedOffset) {
  const auto zone = fixedOffsetZone(-5 * 3600 - 1800);
  EXPECT_EQ(text(toLocalCalendar(utc(2026, 1, 1, 2, 0), *zone)), "2025-12-31 20:30:00 wd3 -19800");
  EXPECT_EQ(fromLocalCalendar(localFields(2025, 12, 31, 20, 30), *zone), utc(2026, 1, 1, 2, 0));
}

TEST(CalendarZone, FakeClockTellsTheTimeInItsZone) {
  FakeClock clock(utc(2026, 3, 29, 0, 59), namedZone("Europe/Berlin"), TimeZoneInformation{});
  EXPECT_EQ(clock.localTime().hour, 1);
  clock.advance(60);
  const SystemTime summer = clock.localTime();
  EXPECT_EQ(summer.hour, 3);
  EXPECT_EQ(summer.minute, 0);
  EXPECT_EQ(summer.dayOfWeek, 0);
  ASSERT_TRUE(clock.setLocalTime(SystemTime{2026, 10, 0, 25, 2, 30, 0, 0}).ok());
  EXPECT_EQ(clock.now(), utc(2026, 10, 25, 0, 30));
  clock.setNow(utc(2026, 10, 25, 1, 30));
  EXPECT_EQ(clock.localTime().hour, 2);
  EXPECT_EQ(&clock.calendarZone(), &clock.calendarZone());
}

}  // namespace
}  // namespace quorix::platform
