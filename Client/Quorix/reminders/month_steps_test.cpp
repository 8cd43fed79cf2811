#include "Client/Quorix/reminders/month_steps.h"

#include <gtest/gtest.h>

#include "Client/Quorix/reminders/reminder_test_support.h"

namespace quorix::reminders {
namespace {

TEST(MonthStepsTest, NthWeekdayOfMonth) {
  struct Case {
    const char* name;
    int year, month, ordinal, weekday;
    std::optional<int> day;
  } cases[] = {
      {"first Sunday on the 1st", 2026, 3, 0, 0, 1},
      {"second Tuesday", 2026, 3, 1, 2, 10},
      {"fourth Thursday of November", 2026, 11, 3, 4, 26},
      {"last Friday of January", 2026, 1, 4, 5, 30},
      {"last Friday of February", 2026, 2, 4, 5, 27},
      {"last Sunday of a 29-day February", 2032, 2, 4, 0, 29},
      {"last Sunday when a fifth exists", 2026, 3, 4, 0, 29},
      {"ordinal 5 names no day", 2026, 3, 5, 0, std::nullopt},
      {"weekday 7 is no weekday", 2026, 3, 0, 7, std::nullopt},
      {"month 13", 2026, 13, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NthWeekdayOfMonth(c.year, c.month, c.ordinal, c.weekday), c.day) << c.name;
  }
}

TEST(MonthStepsTest, NthDayOfMonth) {
  struct Case {
    const char* name;
    int year, month, ordinal;
    std::optional<int> day;
  } cases[] = {
      {"first", 2026, 3, 0, 1},
      {"fourth", 2026, 3, 3, 4},
      {"last of February", 2026, 2, 4, 28},
      {"last of a leap February", 2028, 2, 4, 29},
      {"last of April", 2026, 4, 4, 30},
      {"last of December", 2026, 12, 4, 31},
      {"ordinal 5", 2026, 3, 5, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(NthDayOfMonth(c.year, c.month, c.ordinal), c.day) << c.name;
}

std::string stepText(std::optional<AbsoluteTime> time, const platform::CalendarZone& zone) {
  if (!time) return "none";
  const auto local = toLocal(*time, zone);
  return local ? testing::text(systemTimeOf(*local)) : "none";
}

AbsoluteTime absolute(int year, int month, int day, int hour, int minute, const platform::CalendarZone& zone) {
  return *toAbsolute(LocalFields{year, month, day, hour, minute, 0, 0}, zone);
}

TEST(MonthStepsTest, FirstOfNextMonthKeepsTheClockTime) {
  const platform::CalendarZone& zone = testing::utcZone();
  auto next = [&](int y, int m, int d, int h, int mi) { return stepText(ToFirstOfNextMonth(absolute(y, m, d, h, mi, zone), zone), zone); };
  auto months = [&](int y, int m, int d, int h, int mi, unsigned count) {
    return stepText(AdvanceMonths(absolute(y, m, d, h, mi, zone), count, zone), zone);
  };
  EXPECT_EQ(next(2026, 1, 31, 8, 0), "2026-02-01 08:00:00");
  EXPECT_EQ(next(2026, 1, 1, 8, 0), "2026-02-01 08:00:00");
  EXPECT_EQ(next(2026, 12, 15, 23, 59), "2027-01-01 23:59:00");
  EXPECT_EQ(next(2028, 2, 28, 6, 0), "2028-03-01 06:00:00");
  EXPECT_EQ(next(30827, 12, 1, 0, 0), "none");
  EXPECT_EQ(months(2026, 1, 31, 8, 0, 0), "2026-01-31 08:00:00");
  EXPECT_EQ(months(2026, 1, 31, 8, 0, 13), "2027-02-01 08:00:00");
  EXPECT_EQ(months(30827, 1, 1, 0, 0, 65535), "none");
}

TEST(MonthStepsTest, StepsKeepTheClockTimeOverDaylightChanges) {
  const platform::CalendarZone& zone = testing::berlinZone();
  // Summer time starts on 29 March 2026 and ends on 25 October: the first of
  // the next month keeps 00:30 either way.
  EXPECT_EQ(stepText(ToFirstOfNextMonth(absolute(2026, 3, 15, 0, 30, zone), zone), zone), "2026-04-01 00:30:00");
  EXPECT_EQ(stepText(ToFirstOfNextMonth(absolute(2026, 10, 15, 0, 30, zone), zone), zone), "2026-11-01 00:30:00");
}

}  // namespace
}  // namespace quorix::reminders
