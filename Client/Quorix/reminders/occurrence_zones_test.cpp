// The occurrence computation on real calendars: two zones with daylight
// saving (Europe/Berlin and America/New_York), both clock changes, month
// ends, 29 February, the ends of a series, advance notice across midnight
// and the catching-up after the PC was off.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "Client/Quorix/reminders/occurrence.h"
#include "Client/Quorix/reminders/reminder_test_support.h"

namespace quorix::reminders {
namespace {

using testing::at;
using testing::text;

using testing::kNone;
using testing::kPassed;
using testing::kUpcoming;

struct Rule {
  RecurrencePattern pattern = RecurrencePattern::Daily;
  std::uint16_t interval = 1;
  const char* weekdays = "-------";  // Sunday first, "x" selects
  std::uint16_t monthMode = 0;
  std::uint16_t day = 1;    // dayOfMonth
  std::uint16_t month = 0;  // 0 January
  std::uint16_t ordinal = 0;
  std::uint16_t ordinalDay = 0;
};

ReminderRecord reminderOf(const SystemTime& start, const Rule& rule) {
  ReminderRecord r;
  r.start = start;
  r.recurrence.enabled = 1;
  r.recurrence.pattern = static_cast<std::uint16_t>(rule.pattern);
  r.recurrence.interval = rule.interval;
  for (int i = 0; i < 7; ++i) r.recurrence.weekdays[i] = rule.weekdays[i] == 'x' ? 1 : 0;
  r.recurrence.monthMode = rule.monthMode;
  r.recurrence.dayOfMonth = rule.day;
  r.recurrence.dayMonth = rule.month;
  r.recurrence.ordinalMonth = rule.month;
  r.recurrence.ordinal = rule.ordinal;
  r.recurrence.ordinalDay = rule.ordinalDay;
  r.recurrence.endDate = at(2026, 1, 1);
  return r;
}

const Rule kDaily{};
const Rule kMondays{RecurrencePattern::Weekly, 1, "-x-----"};

struct Case {
  const char* name;
  const platform::CalendarZone& zone;
  SystemTime start;
  Rule rule;
  std::function<void(ReminderRecord&)> more;  // notice, ends, last occurrence
  SystemTime now;
  OccurrenceResult result;
  const char* occurrence;  // "" for none
};

auto last(SystemTime time) {
  return [=](ReminderRecord& r) {
    r.hasLastOccurrence = 1;
    r.lastOccurrence = time;
  };
}

auto notice(std::uint16_t amount, std::uint16_t unit, std::optional<SystemTime> lastTime = std::nullopt) {
  return [=](ReminderRecord& r) {
    r.advanceAmount = amount;
    r.advanceUnit = unit;
    if (lastTime) last(*lastTime)(r);
  };
}

auto endsAfter(std::uint16_t count, SystemTime lastTime) {
  return [=](ReminderRecord& r) {
    r.recurrence.endKind = 1;
    r.recurrence.endCount = count;
    last(lastTime)(r);
  };
}

auto endsOn(SystemTime date, SystemTime lastTime) {
  return [=](ReminderRecord& r) {
    r.recurrence.endKind = 2;
    r.recurrence.endDate = date;
    last(lastTime)(r);
  };
}

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    ReminderRecord reminder = reminderOf(c.start, c.rule);
    if (c.more) c.more(reminder);
    SystemTime occurrence = at(1999, 9, 9);
    EXPECT_EQ(NextOccurrence(reminder, c.now, occurrence, c.zone), c.result) << c.name;
    EXPECT_EQ(text(occurrence), *c.occurrence ? std::string(c.occurrence) : "1999-09-09 00:00:00") << c.name;
  }
}

TEST(OccurrenceInZonesTest, ClockTimesStayOverBothChanges) {
  const platform::CalendarZone& berlin = testing::berlinZone();
  const platform::CalendarZone& newYork = testing::newYorkZone();
  runCases({
      // Summer time begins in Berlin on 29 March 2026, 02:00 -> 03:00.
      {"daily 23:30 on the spring day", berlin, at(2026, 3, 1, 23, 30), kDaily, last(at(2026, 3, 28, 23, 30)),
       at(2026, 3, 29), kUpcoming, "2026-03-29 23:30:00"},
      {"daily 23:30 all summer", berlin, at(2026, 3, 1, 23, 30), kDaily, last(at(2026, 3, 29, 23, 30)),
       at(2026, 3, 30), kUpcoming, "2026-03-30 23:30:00"},
      {"daily 02:30 skipped: an hour later", berlin, at(2026, 3, 1, 2, 30), kDaily, last(at(2026, 3, 28, 2, 30)),
       at(2026, 3, 28, 3, 0), kUpcoming, "2026-03-29 03:30:00"},
      {"daily 02:30 after the skipped day", berlin, at(2026, 3, 1, 2, 30), kDaily, last(at(2026, 3, 29, 3, 30)),
       at(2026, 3, 29, 4, 0), kUpcoming, "2026-03-30 02:30:00"},
      {"first occurrence on a skipped clock time", berlin, at(2026, 3, 29, 2, 30), kDaily, nullptr,
       at(2026, 3, 29, 1, 0), kUpcoming, "2026-03-29 03:30:00"},
      // Summer time ends in Berlin on 25 October 2026, 03:00 -> 02:00.
      {"daily 00:30 on the autumn day, once", berlin, at(2026, 10, 1, 0, 30), kDaily, last(at(2026, 10, 25, 0, 30)),
       at(2026, 10, 25, 1, 0), kUpcoming, "2026-10-26 00:30:00"},
      {"daily 02:30 repeated: its first instance", berlin, at(2026, 10, 1, 2, 30), kDaily,
       last(at(2026, 10, 24, 2, 30)), at(2026, 10, 25, 1, 0), kUpcoming, "2026-10-25 02:30:00"},
      {"daily 02:30 repeated: not again at the second", berlin, at(2026, 10, 1, 2, 30), kDaily,
       last(at(2026, 10, 25, 2, 30)), at(2026, 10, 25, 2, 40), kUpcoming, "2026-10-26 02:30:00"},
      {"weekly Monday 00:30 over the October change", berlin, at(2026, 10, 5, 0, 30), kMondays,
       last(at(2026, 10, 19, 0, 30)), at(2026, 10, 20), kUpcoming, "2026-10-26 00:30:00"},
      {"yearly keeps its hour", berlin, at(2020, 1, 15, 9, 0), Rule{RecurrencePattern::Yearly, 1, "", 0, 15, 0},
       last(at(2026, 1, 15, 9, 0)), at(2026, 2, 1), kUpcoming, "2027-01-15 09:00:00"},
      {"monthly on the 29th, 02:15 skipped on 29 March", berlin, at(2026, 1, 29, 2, 15),
       Rule{RecurrencePattern::Monthly, 1, "", 0, 29}, last(at(2026, 1, 29, 2, 15)), at(2026, 3, 1), kUpcoming,
       "2026-03-29 03:15:00"},
      // New York: 8 March 2026 02:00 -> 03:00; 1 November 2026 02:00 -> 01:00.
      {"New York: 02:15 skipped", newYork, at(2026, 3, 1, 2, 15), kDaily, last(at(2026, 3, 7, 2, 15)),
       at(2026, 3, 7, 3, 0), kUpcoming, "2026-03-08 03:15:00"},
      {"New York: 01:30 repeated, first instance", newYork, at(2026, 10, 1, 1, 30), kDaily,
       last(at(2026, 10, 31, 1, 30)), at(2026, 11, 1, 0, 0), kUpcoming, "2026-11-01 01:30:00"},
      {"New York: 01:30 repeated, then the next day", newYork, at(2026, 10, 1, 1, 30), kDaily,
       last(at(2026, 11, 1, 1, 30)), at(2026, 11, 1, 1, 45), kUpcoming, "2026-11-02 01:30:00"},
      {"New York: a notice that lands in the repeated hour", newYork, at(2026, 10, 1, 2, 15), kDaily,
       notice(30, 0, at(2026, 11, 1, 1, 45)), at(2026, 11, 1, 1, 50), kUpcoming, "2026-11-02 01:45:00"},
      {"New York: weekly Sunday 01:30 in November", newYork, at(2026, 10, 4, 1, 30),
       Rule{RecurrencePattern::Weekly, 1, "x------"}, last(at(2026, 10, 25, 1, 30)), at(2026, 10, 26), kUpcoming,
       "2026-11-01 01:30:00"},
  });
  // The same reminder gives the same answer however often it is asked.
  ReminderRecord repeated = reminderOf(at(2026, 10, 1, 2, 30), kDaily);
  last(at(2026, 10, 24, 2, 30))(repeated);
  for (int i = 0; i < 3; ++i) {
    SystemTime occurrence;
    ASSERT_EQ(NextOccurrence(repeated, at(2026, 10, 24, 3, 0), occurrence, berlin), kUpcoming);
    EXPECT_EQ(text(occurrence), "2026-10-25 02:30:00");
  }
}

TEST(OccurrenceInZonesTest, AdvanceNoticeIsTakenAfterTheRule) {
  const platform::CalendarZone& berlin = testing::berlinZone();
  const platform::CalendarZone& newYork = testing::newYorkZone();
  runCases({
      // 2 March 2026 is a Monday.
      {"Monday 00:10 less 15 minutes is Sunday 23:55", berlin, at(2026, 3, 2, 0, 10), kMondays, notice(15, 0),
       at(2026, 3, 1), kUpcoming, "2026-03-01 23:55:00"},
      {"then the Sunday before the next Monday", berlin, at(2026, 3, 2, 0, 10), kMondays,
       notice(15, 0, at(2026, 3, 1, 23, 55)), at(2026, 3, 2), kUpcoming, "2026-03-08 23:55:00"},
      {"a start on Sunday: Monday at the start's clock time less the notice", berlin, at(2026, 3, 1, 12, 0),
       kMondays, notice(15, 0), at(2026, 3, 1), kUpcoming, "2026-03-02 11:45:00"},
      {"first of the month less one day", newYork, at(2026, 3, 1, 9, 0), Rule{RecurrencePattern::Monthly, 1, "", 0, 1},
       notice(1, 2, at(2026, 2, 28, 9, 0)), at(2026, 3, 1), kUpcoming, "2026-03-31 09:00:00"},
      {"New Year less one hour", newYork, at(2026, 1, 1, 0, 0), Rule{RecurrencePattern::Yearly, 1, "", 0, 1, 0},
       notice(1, 1, at(2025, 12, 31, 23, 0)), at(2026, 1, 1), kUpcoming, "2026-12-31 23:00:00"},
      {"a day's notice keeps the clock time over the change", berlin, at(2026, 3, 1, 8, 0), kDaily,
       notice(1, 2, at(2026, 3, 28, 8, 0)), at(2026, 3, 28, 9, 0), kUpcoming, "2026-03-29 08:00:00"},
      {"hours of notice are elapsed time over the change", berlin, at(2026, 3, 1, 4, 0), kDaily,
       notice(3, 1, at(2026, 3, 28, 1, 0)), at(2026, 3, 28, 9, 0), kUpcoming, "2026-03-29 00:00:00"},
  });
}

TEST(OccurrenceInZonesTest, MonthEndsAndLeapDays) {
  const platform::CalendarZone& berlin = testing::berlinZone();
  const Rule on31{RecurrencePattern::Monthly, 1, "", 0, 31};
  const Rule feb29{RecurrencePattern::Yearly, 1, "", 0, 29, 1};
  runCases({
      {"31st from 5 April", berlin, at(2026, 4, 5, 10, 0), on31, nullptr, at(2026, 4, 5), kUpcoming,
       "2026-05-31 10:00:00"},
      {"31st after 31 January", berlin, at(2026, 1, 31, 10, 0), on31, last(at(2026, 1, 31, 10, 0)), at(2026, 2, 1),
       kUpcoming, "2026-03-31 10:00:00"},
      {"31st after 31 May", berlin, at(2026, 1, 31, 10, 0), on31, last(at(2026, 5, 31, 10, 0)), at(2026, 6, 1),
       kUpcoming, "2026-07-31 10:00:00"},
      {"30th after 30 January", berlin, at(2026, 1, 30, 10, 0), Rule{RecurrencePattern::Monthly, 1, "", 0, 30},
       last(at(2026, 1, 30, 10, 0)), at(2026, 2, 1), kUpcoming, "2026-03-30 10:00:00"},
      {"29 February every year", berlin, at(2024, 2, 29, 10, 0), feb29, last(at(2024, 2, 29, 10, 0)),
       at(2024, 3, 1), kUpcoming, "2028-02-29 10:00:00"},
      {"last day of February", berlin, at(2027, 1, 31, 7, 0), Rule{RecurrencePattern::Monthly, 1, "", 1, 1, 0, 4, 7},
       last(at(2027, 1, 31, 7, 0)), at(2027, 2, 1), kUpcoming, "2027-02-28 07:00:00"},
  });
}

TEST(OccurrenceInZonesTest, EndsAreJudgedOnTheOccurrences) {
  const platform::CalendarZone& newYork = testing::newYorkZone();
  const SystemTime start = at(2026, 3, 6, 8, 0);  // 6, 7, 8 (the spring day), 9 March ...
  runCases({
      {"after 3: the third", newYork, start, kDaily, endsAfter(3, at(2026, 3, 7, 8, 0)), at(2026, 3, 7, 9, 0),
       kUpcoming, "2026-03-08 08:00:00"},
      {"after 3: nothing after the third", newYork, start, kDaily, endsAfter(3, at(2026, 3, 8, 8, 0)),
       at(2026, 3, 8, 9, 0), kNone, ""},
      {"until 8 March: the 8th", newYork, start, kDaily, endsOn(at(2026, 3, 8), at(2026, 3, 7, 8, 0)),
       at(2026, 3, 7, 9, 0), kUpcoming, "2026-03-08 08:00:00"},
      {"until 8 March: not the 9th", newYork, start, kDaily, endsOn(at(2026, 3, 8), at(2026, 3, 8, 8, 0)),
       at(2026, 3, 8, 7, 0), kNone, ""},
      {"until before the start: never", newYork, at(2026, 3, 10, 8, 0), kDaily,
       [](ReminderRecord& r) {
         r.recurrence.endKind = 2;
         r.recurrence.endDate = at(2026, 3, 1);
       },
       at(2026, 3, 1), kNone, ""},
      {"until judged on the due day, not the notice's", newYork, start, kDaily,
       [](ReminderRecord& r) {
         r.recurrence.endKind = 2;
         r.recurrence.endDate = at(2026, 3, 6);
         r.advanceAmount = 1;
         r.advanceUnit = 2;
       },
       at(2026, 3, 1), kUpcoming, "2026-03-05 08:00:00"},
  });
}

// After the PC was off, a rebuild finds the latest occurrence that passed;
// the missed ones count towards the end of the series.
TEST(OccurrenceInZonesTest, CatchingUpAfterThePcWasOff) {
  struct CatchUp {
    const char* name;
    std::function<void(ReminderRecord&)> more;
    SystemTime now;
    OccurrenceResult result;
    const char* reported;
    const char* nextAfter;  // "" when the series has ended
  };
  const platform::CalendarZone& berlin = testing::berlinZone();
  const CatchUp cases[] = {
      {"daily, off over the spring change", last(at(2026, 3, 25, 8, 0)), at(2026, 4, 2, 12, 0),
       OccurrenceResult::Missed, "2026-04-02 08:00:00", "2026-04-03 08:00:00"},
      {"ends after 5: the fifth", endsAfter(5, at(2026, 3, 22, 8, 0)), at(2026, 4, 2, 12, 0),
       OccurrenceResult::Missed, "2026-03-24 08:00:00", ""},
      {"ends on 27 March: the 27th", endsOn(at(2026, 3, 27), at(2026, 3, 22, 8, 0)), at(2026, 4, 2, 12, 0),
       OccurrenceResult::Missed, "2026-03-27 08:00:00", ""},
      {"not yet due", last(at(2026, 4, 1, 8, 0)), at(2026, 4, 2, 7, 30), OccurrenceResult::WithinWindow,
       "2026-04-02 08:00:00", ""},
  };
  for (const CatchUp& c : cases) {
    ReminderRecord reminder = reminderOf(at(2026, 3, 20, 8, 0), kDaily);
    c.more(reminder);
    const std::uint16_t counted = reminder.occurrenceCount;
    SystemTime reported;
    EXPECT_EQ(FiresWithin(reminder, c.now, 60, reported, berlin), c.result) << c.name;
    EXPECT_EQ(text(reported), c.reported) << c.name;
    EXPECT_EQ(reminder.occurrenceCount, counted) << c.name;
    if (c.result != OccurrenceResult::Missed) continue;
    SystemTime next;
    const OccurrenceResult after = NextOccurrence(reminder, c.now, next, berlin);
    if (*c.nextAfter) {
      EXPECT_EQ(after, kUpcoming) << c.name;
      EXPECT_EQ(text(next), c.nextAfter) << c.name;
    } else {
      EXPECT_EQ(after, kNone) << c.name;
    }
  }
}

}  // namespace
}  // namespace quorix::reminders
