#include "Client/Quorix/reminders/occurrence.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Client/Quorix/reminders/reminder_test_support.h"

namespace quorix::reminders {

// Failures name the result code, not its bytes.
void PrintTo(OccurrenceResult result, std::ostream* out) { *out << static_cast<int>(result); }

namespace {

using testing::at;
using testing::text;

using testing::kNone;
using testing::kPassed;
using testing::kUpcoming;

// A reminder due at start, not recurring, with no advance.
ReminderRecord reminderAt(const SystemTime& start) {
  ReminderRecord reminder;
  reminder.start = start;
  reminder.recurrence.endDate = at(2026, 1, 1);
  return reminder;
}

void recur(ReminderRecord& r, RecurrencePattern pattern, std::uint16_t interval = 1) {
  r.recurrence.enabled = 1;
  r.recurrence.pattern = static_cast<std::uint16_t>(pattern);
  r.recurrence.interval = interval;
}

void lastAt(ReminderRecord& r, const SystemTime& last) {
  r.hasLastOccurrence = 1;
  r.lastOccurrence = last;
}

// Flags from a string of seven characters, Sunday first: "x" selects.
void weekdays(ReminderRecord& r, const char* flags) {
  for (int i = 0; i < 7; ++i) r.recurrence.weekdays[i] = flags[i] == 'x' ? 1 : 0;
}

struct NextCase {
  std::string name;
  SystemTime start;
  std::function<void(ReminderRecord&)> setup;
  SystemTime now;
  OccurrenceResult result;
  std::string occurrence;  // empty for NoOccurrence
};

void runNextCases(const std::vector<NextCase>& cases, const platform::CalendarZone& zone = testing::utcZone()) {
  for (const NextCase& c : cases) {
    ReminderRecord reminder = reminderAt(c.start);
    c.setup(reminder);
    const ReminderRecord before = reminder;
    SystemTime occurrence = at(1999, 9, 9, 9, 9, 9);
    EXPECT_EQ(NextOccurrence(reminder, c.now, occurrence, zone), c.result) << c.name;
    EXPECT_EQ(text(occurrence), c.occurrence.empty() ? "1999-09-09 09:09:09" : c.occurrence) << c.name;
    EXPECT_EQ(reminder, before) << c.name;
  }
}

// Tables in UTC: the rules themselves, without daylight saving.
class OccurrenceTest : public ::testing::Test {};

TEST_F(OccurrenceTest, SingleReminderAndAdvanceNotice) {
  auto advance = [](std::uint16_t amount, std::uint16_t unit) {
    return [=](ReminderRecord& r) {
      r.advanceAmount = amount;
      r.advanceUnit = unit;
    };
  };
  const SystemTime ten = at(2026, 3, 10, 10, 0);
  runNextCases({
      {"15 minutes ahead, before", ten, advance(15, 0), at(2026, 3, 10, 9, 0), kUpcoming, "2026-03-10 09:45:00"},
      {"alarm equal to now", ten, advance(15, 0), at(2026, 3, 10, 9, 45), kUpcoming, "2026-03-10 09:45:00"},
      {"alarm passed", ten, advance(15, 0), at(2026, 3, 10, 10, 0), kPassed, "2026-03-10 09:45:00"},
      {"gone off before", ten,
       [](ReminderRecord& r) {
         r.advanceAmount = 15;
         lastAt(r, at(2026, 3, 10, 9, 45));
       },
       at(2026, 3, 10, 9, 0), kNone, ""},
      {"2 hours", ten, advance(2, 1), at(2026, 3, 1), kUpcoming, "2026-03-10 08:00:00"},
      {"1 day", ten, advance(1, 2), at(2026, 3, 1), kUpcoming, "2026-03-09 10:00:00"},
      {"1 week", ten, advance(1, 3), at(2026, 3, 1), kUpcoming, "2026-03-03 10:00:00"},
      {"1 month is 30 days", ten, advance(1, 4), at(2026, 1, 1), kUpcoming, "2026-02-08 10:00:00"},
      {"unit 9 counts minutes", ten, advance(5, 9), at(2026, 3, 1), kUpcoming, "2026-03-10 09:55:00"},
      {"seconds of the start kept", at(2026, 3, 10, 10, 0, 30), advance(0, 0), at(2026, 3, 1), kUpcoming,
       "2026-03-10 10:00:30"},
      {"enabled 2 does not recur", ten,
       [](ReminderRecord& r) {
         recur(r, RecurrencePattern::Daily);
         r.recurrence.enabled = 2;
         lastAt(r, at(2026, 3, 10, 10, 0));
       },
       at(2026, 3, 1), kNone, ""},
  });
}

TEST_F(OccurrenceTest, Daily) {
  const SystemTime start = at(2026, 3, 1, 8, 0);
  auto daily = [](std::uint16_t interval, std::optional<SystemTime> last) {
    return [=](ReminderRecord& r) {
      recur(r, RecurrencePattern::Daily, interval);
      if (last) lastAt(r, *last);
    };
  };
  runNextCases({
      {"first is the alarm", start, daily(1, std::nullopt), at(2026, 2, 1), kUpcoming, "2026-03-01 08:00:00"},
      {"every 2 days", start, daily(2, at(2026, 3, 1, 8, 0)), at(2026, 3, 1, 9, 0), kUpcoming,
       "2026-03-03 08:00:00"},
      {"over a month end", at(2026, 1, 2, 8, 0), daily(1, at(2026, 1, 31, 8, 0)), at(2026, 1, 31, 9, 0), kUpcoming,
       "2026-02-01 08:00:00"},
      {"onto a leap day", at(2028, 2, 1, 8, 0), daily(1, at(2028, 2, 28, 8, 0)), at(2028, 2, 28, 9, 0), kUpcoming,
       "2028-02-29 08:00:00"},
      {"over a year end", at(2026, 12, 30, 8, 0), daily(3, at(2026, 12, 30, 8, 0)), at(2026, 12, 30, 9, 0), kUpcoming,
       "2027-01-02 08:00:00"},
      {"a last occurrence before the start: the first", start, daily(1, at(2026, 2, 20, 8, 0)), at(2026, 2, 20, 9, 0),
       kUpcoming, "2026-03-01 08:00:00"},
      {"seconds of the last occurrence dropped", start, daily(1, at(2026, 3, 1, 8, 0, 45)), at(2026, 3, 1, 9, 0),
       kUpcoming, "2026-03-02 08:00:00"},
      {"interval 0 counts as 1", start, daily(0, at(2026, 3, 1, 8, 0)), at(2026, 3, 1, 9, 0), kUpcoming,
       "2026-03-02 08:00:00"},
      {"passed", start, daily(1, at(2026, 3, 1, 8, 0)), at(2026, 3, 5, 9, 0), kPassed, "2026-03-02 08:00:00"},
  });
}

// The end of a series is judged on the occurrences themselves: "after N"
// allows the first N of the series (gone off or missed), "on" a date those
// due on or before it; the alarms counted so far do not matter.
TEST_F(OccurrenceTest, SeriesEnds) {
  const SystemTime start = at(2026, 3, 1, 8, 0);
  auto ending = [](std::uint16_t kind, std::uint16_t count, std::uint16_t done, SystemTime endDate, bool fired) {
    return [=](ReminderRecord& r) {
      recur(r, RecurrencePattern::Daily);
      r.recurrence.endKind = kind;
      r.recurrence.endCount = count;
      r.recurrence.endDate = endDate;
      r.occurrenceCount = done;
      if (fired) lastAt(r, at(2026, 3, 5, 8, 0));  // the fifth occurrence
    };
  };
  const SystemTime now = at(2026, 3, 5, 9, 0);
  const SystemTime noDate = at(2026, 1, 1);
  runNextCases({
      {"never", start, ending(0, 0, 500, noDate, true), now, kUpcoming, "2026-03-06 08:00:00"},
      {"after 3, 3 done", start, ending(1, 3, 3, noDate, true), now, kNone, ""},
      {"after 3, 4 done", start, ending(1, 3, 4, noDate, true), now, kNone, ""},
      {"after 3, 2 done: the series is past its third", start, ending(1, 3, 2, noDate, true), now, kNone, ""},
      {"after 5: the fifth was the last", start, ending(1, 5, 1, noDate, true), now, kNone, ""},
      {"after 6: the sixth comes", start, ending(1, 6, 1, noDate, true), now, kUpcoming, "2026-03-06 08:00:00"},
      {"after 6 with 500 alarms counted", start, ending(1, 6, 500, noDate, true), now, kUpcoming,
       "2026-03-06 08:00:00"},
      {"after 1, not gone off yet", start, ending(1, 1, 0, noDate, false), at(2026, 2, 1), kUpcoming,
       "2026-03-01 08:00:00"},
      {"after 0: no occurrence at all", start, ending(1, 0, 0, noDate, false), at(2026, 2, 1), kNone, ""},
      {"end date yesterday", start, ending(2, 0, 0, at(2026, 3, 4), true), now, kNone, ""},
      {"end date today: the series ends today", start, ending(2, 0, 0, at(2026, 3, 5), true), now, kNone, ""},
      {"end date tomorrow", start, ending(2, 0, 0, at(2026, 3, 6), true), now, kUpcoming, "2026-03-06 08:00:00"},
      {"end date's clock time does not count", start, ending(2, 0, 0, at(2026, 3, 6, 0, 0), true), now, kUpcoming,
       "2026-03-06 08:00:00"},
      {"end date before the start: never", at(2026, 3, 10, 8, 0), ending(2, 0, 0, at(2026, 3, 1), false),
       at(2026, 2, 1), kNone, ""},
      {"end date on the start: once", start, ending(2, 0, 0, at(2026, 3, 1), false), at(2026, 2, 1), kUpcoming,
       "2026-03-01 08:00:00"},
      {"end date passed, never gone off: the last one", start, ending(2, 0, 0, at(2026, 3, 2), false), now,
       kPassed, "2026-03-01 08:00:00"},
      {"end date in another year", start, ending(2, 0, 0, at(2025, 12, 31), true), now, kNone, ""},
      {"end date that is no date", start, ending(2, 0, 0, at(2026, 13, 1), true), now, kNone, ""},
      {"end kind 7 never ends", start, ending(7, 0, 9, at(2020, 1, 1), true), now, kUpcoming,
       "2026-03-06 08:00:00"},
  });
}

TEST_F(OccurrenceTest, Weekly) {
  // 2 March 2026 is a Monday.
  auto weekly = [](const char* flags, std::uint16_t interval, std::optional<SystemTime> last) {
    return [=](ReminderRecord& r) {
      recur(r, RecurrencePattern::Weekly, interval);
      weekdays(r, flags);
      if (last) lastAt(r, *last);
    };
  };
  const SystemTime sunday = at(2026, 3, 1, 9, 0);
  const SystemTime before = at(2026, 2, 1);
  runNextCases({
      {"first: next selected day", sunday, weekly("-x--x--", 1, std::nullopt), before, kUpcoming,
       "2026-03-02 09:00:00"},
      {"first: the start day itself", at(2026, 3, 5, 9, 0, 20), weekly("-x--x--", 1, std::nullopt), before,
       kUpcoming, "2026-03-05 09:00:00"},
      {"first: the start day when selected", sunday, weekly("x------", 1, std::nullopt), before, kUpcoming,
       "2026-03-01 09:00:00"},
      {"Monday to Thursday", sunday, weekly("-x--x--", 1, at(2026, 3, 2, 9, 0)), at(2026, 3, 2, 10, 0), kUpcoming,
       "2026-03-05 09:00:00"},
      {"Thursday to next Monday", sunday, weekly("-x--x--", 1, at(2026, 3, 5, 9, 0)), at(2026, 3, 5, 10, 0),
       kUpcoming, "2026-03-09 09:00:00"},
      {"one day a week", sunday, weekly("-----x-", 1, at(2026, 3, 6, 9, 0)), at(2026, 3, 6, 10, 0), kUpcoming,
       "2026-03-13 09:00:00"},
      {"over a month end", sunday, weekly("x------", 1, at(2026, 3, 29, 9, 0)), at(2026, 3, 29, 10, 0), kUpcoming,
       "2026-04-05 09:00:00"},
      {"interval 0 counts as 1", sunday, weekly("-x--x--", 0, at(2026, 3, 5, 9, 0)), at(2026, 3, 5, 10, 0),
       kUpcoming, "2026-03-09 09:00:00"},
      {"every 2 weeks: same week first", sunday, weekly("-x-x---", 2, at(2026, 3, 2, 9, 0)), at(2026, 3, 2, 10, 0),
       kUpcoming, "2026-03-04 09:00:00"},
      {"every 2 weeks: then two weeks on", sunday, weekly("-x-x---", 2, at(2026, 3, 4, 9, 0)),
       at(2026, 3, 4, 10, 0), kUpcoming, "2026-03-16 09:00:00"},
      {"every 3 weeks on Saturday", sunday, weekly("------x", 3, at(2026, 3, 7, 9, 0)), at(2026, 3, 7, 10, 0),
       kUpcoming, "2026-03-28 09:00:00"},
      {"every 2 weeks from a Sunday", sunday, weekly("x------", 2, at(2026, 3, 1, 9, 0)), at(2026, 3, 1, 10, 0),
       kUpcoming, "2026-03-15 09:00:00"},
      {"no weekday: none at first", sunday, weekly("-------", 1, std::nullopt), before, kNone, ""},
      {"no weekday: none after", sunday, weekly("-------", 1, at(2026, 3, 2, 9, 0)), before, kNone, ""},
      {"flag 2 is not selected", sunday,
       [](ReminderRecord& r) {
         recur(r, RecurrencePattern::Weekly);
         r.recurrence.weekdays = {2, 2, 2, 2, 2, 2, 2};
       },
       before, kNone, ""},
  });
}

TEST_F(OccurrenceTest, MonthlyOnADayNumber) {
  auto monthly = [](std::uint16_t day, std::uint16_t interval, std::optional<SystemTime> last) {
    return [=](ReminderRecord& r) {
      recur(r, RecurrencePattern::Monthly, interval);
      r.recurrence.dayOfMonth = day;
      if (last) lastAt(r, *last);
    };
  };
  const SystemTime start = at(2026, 3, 20, 10, 0);
  const SystemTime before = at(2026, 3, 1);
  runNextCases({
      {"first: this month's day still ahead", at(2026, 3, 10, 10, 0), monthly(15, 1, std::nullopt), before,
       kUpcoming, "2026-03-15 10:00:00"},
      {"first: next month", start, monthly(15, 1, std::nullopt), before, kUpcoming, "2026-04-15 10:00:00"},
      {"first: the start day", start, monthly(20, 1, std::nullopt), before, kUpcoming, "2026-03-20 10:00:00"},
      {"first: day 31 from 5 April is 31 May", at(2026, 4, 5, 10, 0), monthly(31, 1, std::nullopt), before,
       kUpcoming, "2026-05-31 10:00:00"},
      {"first: day 30 from 1 February is 30 March", at(2026, 2, 1, 10, 0), monthly(30, 1, std::nullopt), before,
       kUpcoming, "2026-03-30 10:00:00"},
      {"after: next month", at(2026, 1, 15, 10, 0), monthly(15, 1, at(2026, 1, 15, 10, 0)), at(2026, 1, 16),
       kUpcoming, "2026-02-15 10:00:00"},
      {"after: every 3 months", at(2026, 1, 15, 10, 0), monthly(15, 3, at(2026, 1, 15, 10, 0)), at(2026, 1, 16),
       kUpcoming, "2026-04-15 10:00:00"},
      {"after: interval 0 counts as 1", at(2026, 1, 15, 10, 0), monthly(15, 0, at(2026, 1, 15, 10, 0)),
       at(2026, 1, 16), kUpcoming, "2026-02-15 10:00:00"},
      {"after: over a year end", at(2026, 12, 15, 10, 0), monthly(15, 1, at(2026, 12, 15, 10, 0)), at(2026, 12, 16),
       kUpcoming, "2027-01-15 10:00:00"},
      {"after: 31 January goes on to 31 March", at(2026, 1, 31, 10, 0), monthly(31, 1, at(2026, 1, 31, 10, 0)),
       at(2026, 2, 1), kUpcoming, "2026-03-31 10:00:00"},
      {"after: 31 March goes on to 31 May", at(2026, 1, 31, 10, 0), monthly(31, 1, at(2026, 3, 31, 10, 0)),
       at(2026, 4, 1), kUpcoming, "2026-05-31 10:00:00"},
      {"after: 31 July to 31 August", at(2026, 1, 31, 10, 0), monthly(31, 1, at(2026, 7, 31, 10, 0)),
       at(2026, 8, 1), kUpcoming, "2026-08-31 10:00:00"},
      {"after: every 2 months on 31, April passed over", at(2026, 2, 1, 10, 0), monthly(31, 2, at(2026, 2, 1, 10, 0)),
       at(2026, 2, 1), kUpcoming, "2026-03-31 10:00:00"},
      {"after: 29 February in a leap year", at(2028, 1, 29, 10, 0), monthly(29, 1, at(2028, 1, 29, 10, 0)),
       at(2028, 2, 1), kUpcoming, "2028-02-29 10:00:00"},
      {"after: no 29 February otherwise, 29 March", at(2026, 1, 29, 10, 0), monthly(29, 1, at(2026, 1, 29, 10, 0)),
       at(2026, 2, 1), kUpcoming, "2026-03-29 10:00:00"},
      {"day 0 never occurs", start, monthly(0, 1, std::nullopt), before, kNone, ""},
      {"day 40 never occurs", start, monthly(40, 1, std::nullopt), before, kNone, ""},
      {"interval 65535 stays in range", at(2026, 1, 15, 10, 0), monthly(15, 65535, at(2026, 1, 15, 10, 0)),
       at(2026, 1, 16), kUpcoming, "7487-04-15 10:00:00"},
  });
}

TEST_F(OccurrenceTest, MonthlyOnAnOrdinal) {
  auto ordinal = [](std::uint16_t which, std::uint16_t day, std::uint16_t interval, std::optional<SystemTime> last) {
    return [=](ReminderRecord& r) {
      recur(r, RecurrencePattern::Monthly, interval);
      r.recurrence.monthMode = 1;
      r.recurrence.ordinal = which;
      r.recurrence.ordinalDay = day;
      if (last) lastAt(r, *last);
    };
  };
  const SystemTime start = at(2026, 3, 1, 9, 0);
  const SystemTime before = at(2026, 2, 1);
  runNextCases({
      {"first: second Tuesday this month", start, ordinal(1, 2, 1, std::nullopt), before, kUpcoming,
       "2026-03-10 09:00:00"},
      {"first: second Tuesday passed", at(2026, 3, 20, 9, 0), ordinal(1, 2, 1, std::nullopt), before, kUpcoming,
       "2026-04-14 09:00:00"},
      {"first: second day of the month", start, ordinal(1, 7, 1, std::nullopt), before, kUpcoming,
       "2026-03-02 09:00:00"},
      {"after: last Friday", at(2026, 1, 30, 10, 0), ordinal(4, 5, 1, at(2026, 1, 30, 10, 0)), at(2026, 1, 31),
       kUpcoming, "2026-02-27 10:00:00"},
      {"after: last day of February", at(2026, 1, 31, 10, 0), ordinal(4, 7, 1, at(2026, 1, 31, 10, 0)),
       at(2026, 2, 1), kUpcoming, "2026-02-28 10:00:00"},
      {"after: last day of a leap February", at(2028, 1, 31, 10, 0), ordinal(4, 7, 1, at(2028, 1, 31, 10, 0)),
       at(2028, 2, 1), kUpcoming, "2028-02-29 10:00:00"},
      {"after: last day of April", at(2026, 3, 31, 10, 0), ordinal(4, 7, 1, at(2026, 3, 31, 10, 0)), at(2026, 4, 1),
       kUpcoming, "2026-04-30 10:00:00"},
      {"after: last day of May", at(2026, 3, 31, 10, 0), ordinal(4, 7, 1, at(2026, 4, 30, 10, 0)), at(2026, 5, 1),
       kUpcoming, "2026-05-31 10:00:00"},
      {"after: first Monday every 2 months", at(2026, 1, 5, 10, 0), ordinal(0, 1, 2, at(2026, 1, 5, 10, 0)),
       at(2026, 1, 6), kUpcoming, "2026-03-02 10:00:00"},
      {"ordinal 5 of days names no day", start, ordinal(5, 7, 1, std::nullopt), before, kNone, ""},
      {"ordinal 5 of a weekday names no day", start, ordinal(5, 2, 1, at(2026, 1, 5, 10, 0)), at(2026, 1, 6), kNone,
       ""},
      {"ordinal day 8 names no day", start, ordinal(0, 8, 1, std::nullopt), before, kNone, ""},
  });
}

TEST_F(OccurrenceTest, Yearly) {
  auto onDay = [](std::uint16_t month0, std::uint16_t day, std::uint16_t interval, std::optional<SystemTime> last) {
    return [=](ReminderRecord& r) {
      recur(r, RecurrencePattern::Yearly, interval);
      r.recurrence.dayMonth = month0;
      r.recurrence.dayOfMonth = day;
      r.recurrence.ordinalMonth = 3;  // the other mode's month is not used
      if (last) lastAt(r, *last);
    };
  };
  auto onOrdinal = [](std::uint16_t month0, std::uint16_t which, std::uint16_t day, std::optional<SystemTime> last) {
    return [=](ReminderRecord& r) {
      recur(r, RecurrencePattern::Yearly);
      r.recurrence.monthMode = 1;
      r.recurrence.ordinalMonth = month0;
      r.recurrence.ordinal = which;
      r.recurrence.ordinalDay = day;
      r.recurrence.dayMonth = 3;
      if (last) lastAt(r, *last);
    };
  };
  const SystemTime march = at(2026, 3, 1, 10, 0);
  const SystemTime before = at(2026, 1, 1);
  runNextCases({
      {"first: later this year", march, onDay(6, 4, 1, std::nullopt), before, kUpcoming, "2026-07-04 10:00:00"},
      {"first: passed this year", at(2026, 8, 1, 10, 0), onDay(6, 4, 1, std::nullopt), before, kUpcoming,
       "2027-07-04 10:00:00"},
      {"first: the start day itself", at(2026, 7, 4, 11, 0), onDay(6, 4, 1, std::nullopt), before, kUpcoming,
       "2026-07-04 11:00:00"},
      {"first: alarm seconds past the minute", at(2026, 7, 4, 11, 0, 30), onDay(6, 4, 1, std::nullopt), before,
       kUpcoming, "2026-07-04 11:00:00"},
      {"first: 29 February in the next leap year", at(2027, 3, 1, 10, 0), onDay(1, 29, 1, std::nullopt), before,
       kUpcoming, "2028-02-29 10:00:00"},
      {"first: 29 February two years on", march, onDay(1, 29, 1, std::nullopt), before, kUpcoming,
       "2028-02-29 10:00:00"},
      {"first: 30 February never", march, onDay(1, 30, 1, std::nullopt), before, kNone, ""},
      {"first: 31 April never", march, onDay(3, 31, 1, std::nullopt), before, kNone, ""},
      {"after: next year", at(2026, 7, 4, 10, 0), onDay(6, 4, 1, at(2026, 7, 4, 10, 0)), at(2026, 7, 5), kUpcoming,
       "2027-07-04 10:00:00"},
      {"after: interval 0 counts as 1", at(2026, 7, 4, 10, 0), onDay(6, 4, 0, at(2026, 7, 4, 10, 0)), at(2026, 7, 5),
       kUpcoming, "2027-07-04 10:00:00"},
      {"after: every 4 years on 29 February", at(2028, 2, 29, 10, 0), onDay(1, 29, 4, at(2028, 2, 29, 10, 0)),
       at(2028, 3, 1), kUpcoming, "2032-02-29 10:00:00"},
      {"after: 29 February every year goes on to the next leap year", at(2028, 2, 29, 10, 0),
       onDay(1, 29, 1, at(2028, 2, 29, 10, 0)), at(2028, 3, 1), kUpcoming, "2032-02-29 10:00:00"},
      {"after: 29 February every 3 years", at(2028, 2, 29, 10, 0), onDay(1, 29, 3, at(2028, 2, 29, 10, 0)),
       at(2028, 3, 1), kUpcoming, "2040-02-29 10:00:00"},
      {"after: 29 February, 2100 is no leap year", at(2096, 2, 29, 10, 0), onDay(1, 29, 1, at(2096, 2, 29, 10, 0)),
       at(2096, 3, 1), kUpcoming, "2104-02-29 10:00:00"},
      {"after: 31 December", at(2026, 12, 31, 23, 0), onDay(11, 31, 1, at(2026, 12, 31, 23, 0)), at(2027, 1, 1),
       kUpcoming, "2027-12-31 23:00:00"},
      {"month 12 is no month", march, onDay(12, 1, 1, std::nullopt), before, kNone, ""},
      {"interval 65535 leaves the years", at(2026, 7, 4, 10, 0), onDay(6, 4, 65535, at(2026, 7, 4, 10, 0)),
       at(2026, 7, 5), kNone, ""},
      {"ordinal first: fourth Thursday of November", at(2026, 1, 10, 12, 0), onOrdinal(10, 3, 4, std::nullopt),
       before, kUpcoming, "2026-11-26 12:00:00"},
      {"ordinal first: passed this year", at(2026, 11, 27, 12, 0), onOrdinal(10, 3, 4, std::nullopt), before,
       kUpcoming, "2027-11-25 12:00:00"},
      {"ordinal after: next year", at(2026, 11, 26, 12, 0), onOrdinal(10, 3, 4, at(2026, 11, 26, 12, 0)),
       at(2026, 11, 27), kUpcoming, "2027-11-25 12:00:00"},
      {"ordinal after: last day of February", at(2027, 2, 28, 8, 0), onOrdinal(1, 4, 7, at(2027, 2, 28, 8, 0)),
       at(2027, 3, 1), kUpcoming, "2028-02-29 08:00:00"},
      {"ordinal month 12 is no month", march, onOrdinal(12, 0, 0, std::nullopt), before, kNone, ""},
  });
}

TEST_F(OccurrenceTest, DamagedRecordsHaveNoOccurrence) {
  auto daily = [](ReminderRecord& r) { recur(r, RecurrencePattern::Daily); };
  auto lastAtTime = [](SystemTime last) {
    return [=](ReminderRecord& r) {
      recur(r, RecurrencePattern::Daily);
      lastAt(r, last);
    };
  };
  const SystemTime start = at(2026, 3, 1, 8, 0);
  const SystemTime now = at(2026, 2, 1);
  runNextCases({
      {"pattern 4", start, [](ReminderRecord& r) { recur(r, static_cast<RecurrencePattern>(4)); }, now, kNone, ""},
      {"start month 13", at(2026, 13, 1, 8, 0), daily, now, kNone, ""},
      {"start 30 February", at(2026, 2, 30, 8, 0), daily, now, kNone, ""},
      {"start year 0", at(0, 1, 1, 8, 0), daily, now, kNone, ""},
      {"start hour 25", at(2026, 3, 1, 25, 0), daily, now, kNone, ""},
      {"start second 61", at(2026, 3, 1, 8, 0, 61), daily, now, kNone, ""},
      {"last occurrence day 0", start, lastAtTime(at(2026, 3, 0, 8, 0)), now, kNone, ""},
      {"last occurrence minute 99", start, lastAtTime(at(2026, 3, 1, 8, 99)), now, kNone, ""},
      {"next after the last year", start, lastAtTime(at(30827, 12, 31, 8, 0)), now, kNone, ""},
      {"advance of 65535 months before the first year", start,
       [](ReminderRecord& r) {
         r.advanceAmount = 65535;
         r.advanceUnit = 4;
       },
       now, kNone, ""},
      {"now that is no time", start, daily, at(2026, 2, 31), kNone, ""},
  });
}

TEST_F(OccurrenceTest, AdvanceCatchesUpToTheLatestPassedOccurrence) {
  ReminderRecord reminder = reminderAt(at(2026, 3, 1, 8, 0));
  recur(reminder, RecurrencePattern::Daily);
  lastAt(reminder, at(2026, 3, 5, 8, 0));
  reminder.lastOccurrence.dayOfWeek = 4;
  reminder.occurrenceCount = 7;
  ReminderRecord copy = reminder;
  const SystemTime now = at(2026, 3, 10, 12, 0);

  SystemTime occurrence;
  const platform::CalendarZone& zone = testing::utcZone();
  ASSERT_EQ(AdvanceOccurrence(reminder, now, occurrence, zone), kPassed);
  EXPECT_EQ(text(occurrence), "2026-03-10 08:00:00");
  EXPECT_EQ(text(reminder.lastOccurrence), "2026-03-10 08:00:00");
  EXPECT_EQ(reminder.lastOccurrence.dayOfWeek, 4);
  EXPECT_EQ(reminder.lastOccurrence.milliseconds, 0);
  EXPECT_EQ(reminder.hasLastOccurrence, 1);
  EXPECT_EQ(reminder.occurrenceCount, 7);

  SystemTime missed;
  EXPECT_EQ(FiresWithin(copy, now, 60, missed, zone), OccurrenceResult::Missed);
  EXPECT_EQ(text(missed), "2026-03-10 08:00:00");
  EXPECT_EQ(copy, reminder);

  // Caught up: the next one lies ahead and nothing changes any more.
  const ReminderRecord caughtUp = reminder;
  ASSERT_EQ(AdvanceOccurrence(reminder, now, occurrence, zone), kUpcoming);
  EXPECT_EQ(text(occurrence), "2026-03-11 08:00:00");
  EXPECT_EQ(reminder, caughtUp);
}

TEST_F(OccurrenceTest, CatchingUpOverCenturiesEnds) {
  ReminderRecord reminder = reminderAt(at(1601, 1, 1, 8, 0));
  recur(reminder, RecurrencePattern::Daily);
  SystemTime occurrence;
  ASSERT_EQ(AdvanceOccurrence(reminder, at(2026, 3, 10, 12, 0), occurrence, testing::utcZone()), kPassed);
  EXPECT_EQ(text(occurrence), "2026-03-10 08:00:00");
  EXPECT_EQ(text(reminder.lastOccurrence), "2026-03-10 08:00:00");
}

TEST_F(OccurrenceTest, AdvanceResults) {
  struct Case {
    const char* name;
    std::function<void(ReminderRecord&)> setup;
    SystemTime now;
    OccurrenceResult result;
    std::string occurrence;
    std::string lastAfter;  // empty when the reminder must stay unchanged
  };
  const Case cases[] = {
      {"single, passed: recorded, then none", [](ReminderRecord&) {}, at(2026, 3, 2), kPassed,
       "2026-03-01 08:00:30", "2026-03-01 08:00:00"},
      {"single, ahead: unchanged", [](ReminderRecord&) {}, at(2026, 2, 2), kUpcoming, "2026-03-01 08:00:30", ""},
      {"no occurrence: unchanged", [](ReminderRecord& r) { lastAt(r, at(2026, 3, 1, 8, 0)); }, at(2026, 3, 2),
       kNone, "", ""},
      {"weekly catches up over weeks",
       [](ReminderRecord& r) {
         recur(r, RecurrencePattern::Weekly);
         weekdays(r, "-x--x--");
       },
       at(2026, 3, 31, 12, 0), kPassed, "2026-03-30 08:00:00", "2026-03-30 08:00:00"},
      {"catching up stops at the count's end",
       [](ReminderRecord& r) {
         recur(r, RecurrencePattern::Daily);
         r.recurrence.endKind = 1;
         r.recurrence.endCount = 3;
       },
       at(2026, 3, 9, 12, 0), kPassed, "2026-03-03 08:00:00", "2026-03-03 08:00:00"},
      {"catching up stops at the end date",
       [](ReminderRecord& r) {
         recur(r, RecurrencePattern::Daily);
         r.recurrence.endKind = 2;
         r.recurrence.endDate = at(2026, 3, 6);
       },
       at(2026, 3, 9, 12, 0), kPassed, "2026-03-06 08:00:00", "2026-03-06 08:00:00"},
      {"interval 0 catch-up ends",
       [](ReminderRecord& r) { recur(r, RecurrencePattern::Monthly, 0); }, at(2026, 6, 2), kPassed,
       "2026-06-01 08:00:00", "2026-06-01 08:00:00"},
      {"monthly on 31 catches up over April",
       [](ReminderRecord& r) {
         recur(r, RecurrencePattern::Monthly);
         r.start = at(2026, 3, 31, 8, 0);
         r.recurrence.dayOfMonth = 31;
       },
       at(2026, 6, 2), kPassed, "2026-05-31 08:00:00", "2026-05-31 08:00:00"},
      {"yearly on 29 February catches up to the latest leap year",
       [](ReminderRecord& r) {
         recur(r, RecurrencePattern::Yearly);
         r.start = at(2016, 2, 29, 8, 0);
         r.recurrence.dayMonth = 1;
         r.recurrence.dayOfMonth = 29;
       },
       at(2026, 6, 2), kPassed, "2024-02-29 08:00:00", "2024-02-29 08:00:00"},
  };
  for (const Case& c : cases) {
    ReminderRecord reminder = reminderAt(at(2026, 3, 1, 8, 0, 30));
    c.setup(reminder);
    const ReminderRecord before = reminder;
    SystemTime occurrence = at(1999, 9, 9, 9, 9, 9);
    EXPECT_EQ(AdvanceOccurrence(reminder, c.now, occurrence, testing::utcZone()), c.result) << c.name;
    EXPECT_EQ(text(occurrence), c.occurrence.empty() ? "1999-09-09 09:09:09" : c.occurrence) << c.name;
    if (c.lastAfter.empty()) {
      EXPECT_EQ(reminder, before) << c.name;
    } else {
      EXPECT_EQ(reminder.hasLastOccurrence, 1) << c.name;
      EXPECT_EQ(text(reminder.lastOccurrence), c.lastAfter) << c.name;
      EXPECT_EQ(reminder.occurrenceCount, before.occurrenceCount) << c.name;
    }
  }
}

TEST_F(OccurrenceTest, FiresWithinAWindow) {
  struct Case {
    const char* name;
    SystemTime start;
    std::uint16_t hasLast;
    unsigned minutes;
    OccurrenceResult result;
  };
  const SystemTime now = at(2026, 3, 10, 9, 0, 40);  // seconds of now do not count
  const Case cases[] = {
      {"exactly 60 minutes ahead", at(2026, 3, 10, 10, 0), 0, 60, OccurrenceResult::WithinWindow},
      {"61 minutes ahead", at(2026, 3, 10, 10, 1), 0, 60, OccurrenceResult::NotWithin},
      {"now itself, window 0", at(2026, 3, 10, 9, 0), 0, 0, OccurrenceResult::WithinWindow},
      {"seconds past the window end", at(2026, 3, 10, 10, 0, 1), 0, 60, OccurrenceResult::NotWithin},
      {"passed", at(2026, 3, 10, 8, 59), 0, 60, OccurrenceResult::Missed},
      {"no occurrence", at(2026, 3, 10, 9, 30), 1, 60, OccurrenceResult::NotWithin},
  };
  for (const Case& c : cases) {
    ReminderRecord reminder = reminderAt(c.start);
    if (c.hasLast) lastAt(reminder, c.start);
    SystemTime occurrence = at(1999, 9, 9);
    EXPECT_EQ(FiresWithin(reminder, now, c.minutes, occurrence, testing::utcZone()), c.result) << c.name;
    const bool reported = c.result == OccurrenceResult::WithinWindow || c.result == OccurrenceResult::Missed;
    EXPECT_EQ(text(occurrence), reported ? text(c.start) : "1999-09-09 00:00:00") << c.name;
  }
}

TEST_F(OccurrenceTest, IsDueNowComparesWholeMinutes) {
  struct Case {
    const char* name;
    SystemTime fire;
    SystemTime now;
    int due;
  } cases[] = {
      {"seconds of the fire time ignored", at(2026, 3, 10, 10, 0, 59), at(2026, 3, 10, 10, 0), 1},
      {"one minute ahead", at(2026, 3, 10, 10, 1), at(2026, 3, 10, 10, 0, 59), 0},
      {"earlier day", at(2026, 3, 9, 23, 59), at(2026, 3, 10, 0, 0), 1},
      {"next year", at(2027, 1, 1), at(2026, 12, 31, 23, 59), 0},
  };
  for (const Case& c : cases) {
    ReminderRecord pending;
    pending.fireTime = c.fire;
    EXPECT_EQ(IsDueNow(pending, c.now), c.due) << c.name;
  }
}

}  // namespace
}  // namespace quorix::reminders
