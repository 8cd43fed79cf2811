#include "Client/Quorix/reminders/occurrence.h"

#include <optional>
#include <tuple>

#include "Client/Quorix/reminders/month_steps.h"

namespace quorix::reminders {
namespace {

using Time = std::optional<AbsoluteTime>;

// The reminder's times as absolute values, computed once per call.
struct Moments {
  AbsoluteTime alarm = 0;         // start minus the advance, seconds included
  AbsoluteTime alarmMinute = 0;   // the same at whole minutes
  LocalFields alarmLocal;
  bool hasLast = false;
  AbsoluteTime last = 0;          // last occurrence at whole minutes
  LocalFields lastLocal;
};

Time at(int year, int month, int day, int hour, int minute, int second = 0) {
  return toAbsolute(LocalFields{year, month, day, hour, minute, second, 0});
}

bool isValidMinute(const SystemTime& time) {
  return isValidDate(time.year, time.month, time.day) && time.hour < 24 && time.minute < 60;
}

AbsoluteTime advanceSeconds(const ReminderRecord& reminder) {
  AbsoluteTime unit = kSecondsPerMinute;
  switch (static_cast<TimeUnit>(reminder.advanceUnit)) {
    case TimeUnit::Hours: unit = kSecondsPerHour; break;
    case TimeUnit::Days: unit = kSecondsPerDay; break;
    case TimeUnit::Weeks: unit = 7 * kSecondsPerDay; break;
    case TimeUnit::Months: unit = 30 * kSecondsPerDay; break;
    case TimeUnit::Minutes: break;
  }
  return static_cast<AbsoluteTime>(reminder.advanceAmount) * unit;
}

// An interval of 0 would repeat the last occurrence for ever; it counts as 1.
unsigned stepsOf(const RecurrenceRule& rule) { return rule.interval == 0 ? 1u : rule.interval; }

// The day that the rule's ordinal names in a month; none for values that
// name no day (ordinal above 4, ordinalDay above 7).
std::optional<int> ordinalDayIn(const RecurrenceRule& rule, int year, int month) {
  if (rule.ordinalDay <= 6) return NthWeekdayOfMonth(year, month, rule.ordinal, rule.ordinalDay);
  if (rule.ordinalDay == 7) return NthDayOfMonth(year, month, rule.ordinal);
  return std::nullopt;
}

// The first of from + first days .. from + last days whose local fields
// satisfy accept; none when no day does or a day leaves the accepted years.
template <typename Accept>
Time firstDayWhere(AbsoluteTime from, long long first, long long last, Accept accept) {
  for (long long step = first; step <= last; ++step) {
    const AbsoluteTime candidate = from + step * kSecondsPerDay;
    const auto local = toLocal(candidate);
    if (!local) return std::nullopt;
    if (accept(*local, candidate)) return candidate;
  }
  return std::nullopt;
}

// Day ordinalDayIn of the month of time, at time's clock time.
Time ordinalDayOfMonthOf(const RecurrenceRule& rule, AbsoluteTime time) {
  const auto local = toLocal(time);
  if (!local) return std::nullopt;
  const auto day = ordinalDayIn(rule, local->year, local->month);
  if (!day) return std::nullopt;
  return at(local->year, local->month, *day, local->hour, local->minute);
}

Time weekly(const RecurrenceRule& rule, const Moments& m) {
  auto selected = [&rule](const LocalFields& local, AbsoluteTime) { return rule.weekdays[local.weekday] == 1; };
  if (!m.hasLast) return firstDayWhere(m.alarmMinute, 0, 7, selected);
  // The rest of the last occurrence's week (Sunday to Saturday) first; then
  // the seven days that end N weeks after it, where the first selected day
  // lies in the week N weeks on. For N = 1 this is the seven following days.
  const long long weeks = stepsOf(rule);
  if (const Time sameWeek = firstDayWhere(m.last, 1, 6 - m.lastLocal.weekday, selected)) return sameWeek;
  return firstDayWhere(m.last, (weeks - 1) * 7 + 1, weeks * 7, selected);
}

Time monthlyOnDay(const RecurrenceRule& rule, const Moments& m) {
  auto onDay = [&rule](const LocalFields& local, AbsoluteTime) { return local.day == rule.dayOfMonth; };
  if (!m.hasLast) return firstDayWhere(m.alarmMinute, 0, 31, onDay);
  const Time from = AdvanceMonths(m.last, stepsOf(rule));
  if (!from) return std::nullopt;
  return firstDayWhere(*from, 0, 31, onDay);
}

Time monthlyOnOrdinal(const RecurrenceRule& rule, const Moments& m) {
  if (m.hasLast) {
    const Time from = AdvanceMonths(m.last, stepsOf(rule));
    return from ? ordinalDayOfMonthOf(rule, *from) : std::nullopt;
  }
  const Time candidate = ordinalDayOfMonthOf(rule, m.alarmMinute);
  if (!candidate) return std::nullopt;
  if (*candidate >= m.alarmMinute) return candidate;
  const Time next = ToFirstOfNextMonth(*candidate);
  return next ? ordinalDayOfMonthOf(rule, *next) : std::nullopt;
}

// Day dayOfMonth of month in year, searched over the 32 days from the first
// of the month at the given clock time, and not earlier than notBefore.
Time dayOfMonthIn(int year, int month, int dayOfMonth, const LocalFields& clock, AbsoluteTime notBefore) {
  const Time first = at(year, month, 1, clock.hour, clock.minute);
  if (!first) return std::nullopt;
  return firstDayWhere(*first, 0, 31, [&](const LocalFields& local, AbsoluteTime time) {
    return local.month == month && local.day == dayOfMonth && time >= notBefore;
  });
}

Time yearly(const RecurrenceRule& rule, const Moments& m) {
  const int month = (rule.monthMode == 1 ? rule.ordinalMonth : rule.dayMonth) + 1;
  if (month > 12) return std::nullopt;
  const int years = static_cast<int>(stepsOf(rule));
  if (rule.monthMode != 1) {
    if (!m.hasLast) {
      for (int year : {m.alarmLocal.year, m.alarmLocal.year + 1}) {
        if (const Time found = dayOfMonthIn(year, month, rule.dayOfMonth, m.alarmLocal, m.alarmMinute)) return found;
      }
      return std::nullopt;
    }
    // A year without the day (29 February) is passed over once.
    const int year = m.lastLocal.year + years;
    if (const Time found = dayOfMonthIn(year, month, rule.dayOfMonth, m.lastLocal, m.last)) return found;
    return dayOfMonthIn(year + years + 1, month, rule.dayOfMonth, m.lastLocal, m.last);
  }
  auto ordinalIn = [&](int year, const LocalFields& clock) -> Time {
    const auto day = ordinalDayIn(rule, year, month);
    return day ? at(year, month, *day, clock.hour, clock.minute) : std::nullopt;
  };
  if (m.hasLast) return ordinalIn(m.lastLocal.year + years, m.lastLocal);
  for (int year : {m.alarmLocal.year, m.alarmLocal.year + 1}) {
    const Time candidate = ordinalIn(year, m.alarmLocal);
    if (!candidate) continue;
    const auto local = toLocal(*candidate);
    if (local && local->month == month && *candidate >= m.alarmMinute) return candidate;
  }
  return std::nullopt;
}

// True when a recurring reminder that has gone off has reached its end.
bool seriesEnded(const ReminderRecord& reminder, const SystemTime& now) {
  const RecurrenceRule& rule = reminder.recurrence;
  switch (static_cast<RecurrenceEnd>(rule.endKind)) {
    case RecurrenceEnd::AfterCount: return reminder.occurrenceCount >= rule.endCount;
    case RecurrenceEnd::OnDate:
      // An end date that is no date cannot be kept to: the series ends.
      if (!isValidDate(rule.endDate.year, rule.endDate.month, rule.endDate.day)) return true;
      return std::tie(now.year, now.month, now.day) >
             std::tie(rule.endDate.year, rule.endDate.month, rule.endDate.day);
    case RecurrenceEnd::Never: break;
  }
  return false;
}

Time computeNext(const ReminderRecord& reminder, const SystemTime& now) {
  const SystemTime& start = reminder.start;
  if (!isValidMinute(start) || start.second > 59) return std::nullopt;
  const Time startTime = at(start.year, start.month, start.day, start.hour, start.minute, start.second);
  if (!startTime) return std::nullopt;
  Moments m;
  m.alarm = *startTime - advanceSeconds(reminder);
  const auto alarmLocal = toLocal(m.alarm);
  if (!alarmLocal) return std::nullopt;
  m.alarmLocal = *alarmLocal;
  m.alarmMinute = m.alarm - alarmLocal->second;
  m.hasLast = reminder.hasLastOccurrence == 1;

  const RecurrenceRule& rule = reminder.recurrence;
  if (rule.enabled != 1) return m.hasLast ? std::nullopt : Time(m.alarm);
  if (m.hasLast) {
    if (seriesEnded(reminder, now)) return std::nullopt;
    const SystemTime& last = reminder.lastOccurrence;
    if (!isValidMinute(last)) return std::nullopt;
    const Time lastTime = at(last.year, last.month, last.day, last.hour, last.minute);
    const auto lastLocal = lastTime ? toLocal(*lastTime) : std::nullopt;
    if (!lastLocal) return std::nullopt;
    m.last = *lastTime;
    m.lastLocal = *lastLocal;
  }

  switch (static_cast<RecurrencePattern>(rule.pattern)) {
    case RecurrencePattern::Daily:
      return m.hasLast ? m.last + static_cast<AbsoluteTime>(stepsOf(rule)) * kSecondsPerDay : m.alarm;
    case RecurrencePattern::Weekly:
      for (std::uint8_t flag : rule.weekdays) {
        if (flag == 1) return weekly(rule, m);
      }
      return std::nullopt;
    case RecurrencePattern::Monthly:
      return rule.monthMode == 1 ? monthlyOnOrdinal(rule, m) : monthlyOnDay(rule, m);
    case RecurrencePattern::Yearly: return yearly(rule, m);
  }
  return std::nullopt;
}

// One computed occurrence: the result code, the absolute time and its
// local fields.
struct Found {
  OccurrenceResult result = OccurrenceResult::NoOccurrence;
  AbsoluteTime time = 0;
  SystemTime local;
};

Found findNext(const ReminderRecord& reminder, const SystemTime& now, AbsoluteTime nowTime) {
  const Time next = computeNext(reminder, now);
  const auto local = next ? toLocal(*next) : std::nullopt;
  if (!local) return Found{};
  return Found{*next < nowTime ? OccurrenceResult::Passed : OccurrenceResult::Upcoming, *next, systemTimeOf(*local)};
}

Time nowTimeOf(const SystemTime& now) {
  if (!isValidMinute(now)) return std::nullopt;
  return at(now.year, now.month, now.day, now.hour, now.minute);
}

Found advance(ReminderRecord& reminder, const SystemTime& now, AbsoluteTime nowTime) {
  ReminderRecord work = reminder;
  Found found = findNext(work, now, nowTime);
  if (found.result != OccurrenceResult::Passed) return found;
  Found latest;
  do {
    latest = found;
    const std::uint16_t weekday = work.lastOccurrence.dayOfWeek;
    work.hasLastOccurrence = 1;
    work.lastOccurrence = found.local;
    work.lastOccurrence.dayOfWeek = weekday;
    work.lastOccurrence.second = 0;
    work.lastOccurrence.milliseconds = 0;
    found = findNext(work, now, nowTime);
    // Each occurrence after a last one lies later; the test only guards
    // against a rule that would fail to move on.
  } while (found.result == OccurrenceResult::Passed && found.time > latest.time);
  reminder = std::move(work);
  return latest;
}

}  // namespace

OccurrenceResult NextOccurrence(const ReminderRecord& reminder, const SystemTime& now, SystemTime& occurrence) {
  const Time nowTime = nowTimeOf(now);
  if (!nowTime) return OccurrenceResult::NoOccurrence;
  const Found found = findNext(reminder, now, *nowTime);
  if (found.result != OccurrenceResult::NoOccurrence) occurrence = found.local;
  return found.result;
}

OccurrenceResult AdvanceOccurrence(ReminderRecord& reminder, const SystemTime& now, SystemTime& occurrence) {
  const Time nowTime = nowTimeOf(now);
  if (!nowTime) return OccurrenceResult::NoOccurrence;
  const Found found = advance(reminder, now, *nowTime);
  if (found.result != OccurrenceResult::NoOccurrence) occurrence = found.local;
  return found.result;
}

OccurrenceResult FiresWithin(ReminderRecord& reminder, const SystemTime& now, unsigned minutes,
                             SystemTime& occurrence) {
  const Time nowTime = nowTimeOf(now);
  if (!nowTime) return OccurrenceResult::NotWithin;
  const Found found = advance(reminder, now, *nowTime);
  switch (found.result) {
    case OccurrenceResult::Passed:
      occurrence = found.local;
      return OccurrenceResult::Missed;
    case OccurrenceResult::Upcoming:
      if (found.time > *nowTime + static_cast<AbsoluteTime>(minutes) * kSecondsPerMinute) {
        return OccurrenceResult::NotWithin;
      }
      occurrence = found.local;
      return OccurrenceResult::WithinWindow;
    default: return OccurrenceResult::NotWithin;
  }
}

int IsDueNow(const ReminderRecord& pending, const SystemTime& now) {
  const SystemTime& fire = pending.fireTime;
  return std::tie(fire.year, fire.month, fire.day, fire.hour, fire.minute) <=
                 std::tie(now.year, now.month, now.day, now.hour, now.minute)
             ? 1
             : 0;
}

}  // namespace quorix::reminders
