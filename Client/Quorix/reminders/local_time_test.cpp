#include "Client/Quorix/reminders/local_time.h"

#include <gtest/gtest.h>

#include "Client/Quorix/reminders/reminder_test_support.h"

namespace quorix::reminders {
namespace {

using testing::at;

TEST(LocalTimeTest, CalendarFacts) {
  EXPECT_TRUE(isLeapYear(2028));
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_FALSE(isLeapYear(2026));
  EXPECT_EQ(daysInMonth(2026, 2), 28);
  EXPECT_EQ(daysInMonth(2028, 2), 29);
  EXPECT_EQ(daysInMonth(2026, 4), 30);
  EXPECT_EQ(daysInMonth(2026, 12), 31);
  EXPECT_EQ(daysInMonth(2026, 0), 0);
  EXPECT_EQ(daysInMonth(2026, 13), 0);
  EXPECT_EQ(weekdayOfDate(1970, 1, 1), 4);
  EXPECT_EQ(weekdayOfDate(2026, 3, 1), 0);
  EXPECT_EQ(weekdayOfDate(2026, 1, 30), 5);
  EXPECT_EQ(weekdayOfDate(1601, 1, 1), 1);
}

TEST(LocalTimeTest, RecordTimesAreValidated) {
  struct Case {
    const char* name;
    SystemTime time;
    bool valid;
  } cases[] = {
      {"ordinary", at(2026, 3, 10, 10, 0), true},
      {"leap day", at(2028, 2, 29), true},
      {"no leap day", at(2026, 2, 29), false},
      {"month 0", at(2026, 0, 1), false},
      {"month 13", at(2026, 13, 1), false},
      {"day 0", at(2026, 1, 0), false},
      {"31 April", at(2026, 4, 31), false},
      {"hour 24", at(2026, 1, 1, 24), false},
      {"minute 60", at(2026, 1, 1, 0, 60), false},
      {"second 60", at(2026, 1, 1, 0, 0, 60), false},
      {"year 0", at(0, 1, 1), false},
      {"first year", at(1601, 1, 1), true},
      {"last year", at(30827, 12, 31, 23, 59, 59), true},
      {"past last year", at(30828, 1, 1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(isValidRecordTime(c.time), c.valid) << c.name;
  SystemTime badMilliseconds = at(2026, 1, 1);
  badMilliseconds.milliseconds = 1000;
  EXPECT_FALSE(isValidRecordTime(badMilliseconds));
}

TEST(LocalTimeTest, ConversionRoundTripsAndRefusesOutOfRange) {
  const platform::CalendarZone& zone = testing::utcZone();
  EXPECT_EQ(toAbsolute(LocalFields{1970, 1, 1, 0, 0, 0, 0}, zone), 0);
  EXPECT_EQ(toAbsolute(LocalFields{1969, 12, 31, 23, 59, 59, 0}, zone), -1);
  const auto local = toLocal(*toAbsolute(LocalFields{2026, 3, 10, 9, 45, 30, 0}, zone), zone);
  ASSERT_TRUE(local);
  EXPECT_EQ(testing::text(systemTimeOf(*local)), "2026-03-10 09:45:30");
  EXPECT_EQ(local->weekday, 2);
  EXPECT_FALSE(toAbsolute(LocalFields{2026, 2, 30, 0, 0, 0, 0}, zone));
  EXPECT_FALSE(toAbsolute(LocalFields{30828, 1, 1, 0, 0, 0, 0}, zone));
  const auto lastMoment = toAbsolute(LocalFields{30827, 12, 31, 23, 59, 59, 0}, zone);
  ASSERT_TRUE(lastMoment);
  EXPECT_FALSE(toLocal(*lastMoment + 1, zone));
  EXPECT_FALSE(toLocal(*toAbsolute(LocalFields{1601, 1, 1, 0, 0, 0, 0}, zone) - 1, zone));
}

TEST(LocalTimeTest, CurrentLocalTimeIsAValidTime) {
  EXPECT_TRUE(isValidRecordTime(currentLocalTime()));
}

TEST(LocalTimeTest, CurrentLocalTimeIsTheClocksLocalTime) {
  struct Case {
    const char* name;
    std::time_t now;
    long offset;
    std::uint16_t milliseconds;
    SystemTime expected;
  } cases[] = {
      {"an hour east", 1'700'000'000, 3600, 250, SystemTime{2023, 11, 2, 14, 23, 13, 20, 250}},
      {"five hours west", 1'700'000'000, -5 * 3600, 0, SystemTime{2023, 11, 2, 14, 17, 13, 20, 0}},
      {"the first second of 1970", 0, 0, 999, SystemTime{1970, 1, 4, 1, 0, 0, 0, 999}},
      {"beyond the last year a record holds", 1'200'000'000'000, 0, 5, SystemTime{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::FakeClock clock(c.now, c.offset, TimeZoneInformation{});
    clock.setMilliseconds(c.milliseconds);
    const SystemTime time = currentLocalTime(clock);
    EXPECT_EQ(time, c.expected);
    EXPECT_EQ(isValidRecordTime(time), c.expected.year != 0);
  }
}

}  // namespace
}  // namespace quorix::reminders
