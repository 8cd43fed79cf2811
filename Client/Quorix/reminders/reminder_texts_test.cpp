#include "Client/Quorix/reminders/reminder_texts.h"

#include <gtest/gtest.h>

#include "Client/Quorix/reminders/reminder_test_support.h"

namespace quorix::reminders {
namespace {

using testing::at;

RecurrenceRule rule(std::uint16_t pattern, std::uint16_t interval = 1) {
  RecurrenceRule r;
  r.enabled = 1;
  r.pattern = pattern;
  r.interval = interval;
  return r;
}

TEST(ReminderTextsTest, DescribeRecurrence) {
  struct Case {
    const char* name;
    RecurrenceRule rule;
    const char* text;
  };
  RecurrenceRule twoWeeks = rule(1, 2);
  twoWeeks.weekdays = {0, 1, 0, 0, 1, 0, 0};
  RecurrenceRule fifteenth = rule(2);
  fifteenth.dayOfMonth = 15;
  RecurrenceRule lastSundayOfMarch = rule(3);
  lastSundayOfMarch.monthMode = 1;
  lastSundayOfMarch.ordinal = 4;
  lastSundayOfMarch.ordinalDay = 0;
  lastSundayOfMarch.ordinalMonth = 2;
  lastSundayOfMarch.dayMonth = 7;
  lastSundayOfMarch.endKind = 1;
  lastSundayOfMarch.endCount = 5;
  RecurrenceRule dailyTill = rule(0);
  dailyTill.endKind = 2;
  dailyTill.endDate = at(2004, 12, 31);
  RecurrenceRule day22 = rule(2);
  day22.dayOfMonth = 22;
  RecurrenceRule pattern7 = rule(7);
  pattern7.endKind = 1;
  pattern7.endCount = 2;
  RecurrenceRule off = rule(0);
  off.enabled = 0;
  RecurrenceRule secondDay = rule(2, 3);
  secondDay.monthMode = 1;
  secondDay.ordinal = 1;
  secondDay.ordinalDay = 7;
  RecurrenceRule yearlyDay = rule(3, 2);
  yearlyDay.dayOfMonth = 3;
  yearlyDay.dayMonth = 11;
  RecurrenceRule badOrdinal = rule(3);
  badOrdinal.monthMode = 1;
  badOrdinal.ordinal = 9;
  badOrdinal.ordinalDay = 9;
  badOrdinal.ordinalMonth = 12;
  const Case cases[] = {
      {"weekly", twoWeeks, "Every 2 weeks on Monday, Thursday"},
      {"weekly without days", rule(1), "Every week"},
      {"monthly day", fifteenth, "Every month on 15 th"},
      {"monthly 22", day22, "Every month on 22 nd"},
      {"yearly ordinal with count", lastSundayOfMarch, "Every year on last Sunday of March, till 5 occurrence(s)"},
      {"daily till", dailyTill, "Every day, till Dec 31, 2004"},
      {"pattern 7", pattern7, "None, till 2 occurrence(s)"},
      {"off", off, "No recurrence"},
      {"every 3 months, second day", secondDay, "Every 3 months on second day"},
      {"every 2 years", yearlyDay, "Every 2 years on 3 rd of December"},
      {"values beyond the lists", badOrdinal, "Every year on  of "},
      {"every 5 days", rule(0, 5), "Every 5 days"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeRecurrence(c.rule), c.text) << c.name;
  for (int day : {0, 1, 2, 3, 4, 11, 21, 23, 31, 32}) {
    RecurrenceRule r = rule(2);
    r.dayOfMonth = static_cast<std::uint16_t>(day);
    const char* suffix = (day == 1 || day == 21 || day == 31) ? "st" : (day == 2 || day == 22) ? "nd" : (day == 3 || day == 23) ? "rd" : "th";
    EXPECT_EQ(DescribeRecurrence(r), "Every month on " + std::to_string(day) + " " + suffix);
  }
}

TEST(ReminderTextsTest, ActionsUnitsAndTimes) {
  EXPECT_EQ(DescribeAction(ReminderAction{1, 1}), "Show reminder and beep");
  EXPECT_EQ(DescribeAction(ReminderAction{1, 0}), "Show reminder");
  EXPECT_EQ(DescribeAction(ReminderAction{0, 1}), "Beep");
  EXPECT_EQ(DescribeAction(ReminderAction{0, 0}), "None");
  EXPECT_EQ(AmountText(0, 0), "0 Minutes");
  EXPECT_EQ(AmountText(30, 4), "30 Months");
  EXPECT_EQ(AmountText(5, 7), "5 Minutes");
  EXPECT_EQ(ListStartText(at(2026, 3, 10, 9, 30)), "Tue, Mar 10, 2026 09:30 AM");
  EXPECT_EQ(ListStartText(at(2026, 12, 1, 0, 5)), "Tue, Dec 01, 2026 12:05 AM");
  EXPECT_EQ(AlarmTimeText(at(2003, 3, 3, 9, 30)), "Monday, Mar 03, 2003, 09:30 AM");
  EXPECT_EQ(AlarmTimeText(at(2003, 3, 3, 12, 0)), "Monday, Mar 03, 2003, 12:00 PM");
  EXPECT_EQ(FormatTime("%B %H:%M:%S %% %q", at(2026, 7, 4, 23, 1, 2)), "July 23:01:02 % %q");
}

}  // namespace
}  // namespace quorix::reminders
