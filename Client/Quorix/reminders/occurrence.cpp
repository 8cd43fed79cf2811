#include "Client/Quorix/reminders/occurrence.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "Client/Quorix/reminders/local_time.h"
#include "Client/Quorix/reminders/recurrence_series.h"

namespace quorix::reminders {
namespace {

using Time = std::optional<AbsoluteTime>;

// Steps taken past a due date whose alarm lies before a bound. Alarms follow
// their due dates in order and lie at most a day or the notice apart from
// them, so the search starts a day early and needs a step or two.
constexpr int kMaxSteps = 64;

bool isValidMinute(const SystemTime& time) {
  return isValidDate(time.year, time.month, time.day) && time.hour < 24 && time.minute < 60;
}

// How far ahead of a due time the alarm goes off.
struct Notice {
  long long days = 0;          // calendar days, at the same clock time
  AbsoluteTime seconds = 0;    // elapsed time
};

Notice noticeOf(const ReminderRecord& reminder) {
  const long long amount = reminder.advanceAmount;
  switch (static_cast<TimeUnit>(reminder.advanceUnit)) {
    case TimeUnit::Hours: return {0, amount * kSecondsPerHour};
    case TimeUnit::Days: return {amount, 0};
    case TimeUnit::Weeks: return {7 * amount, 0};
    case TimeUnit::Months: return {30 * amount, 0};
    case TimeUnit::Minutes: break;
  }
  return {0, amount * kSecondsPerMinute};
}

// One due date of a series and the alarm that announces it.
struct Due {
  DayNumber day = 0;
  AbsoluteTime alarm = 0;
};

// The clock time, the notice and the zone of one reminder's due times.
class Schedule {
 public:
  Schedule(const ReminderRecord& reminder, bool withSeconds, const platform::CalendarZone& zone)
      : zone_(zone), notice_(noticeOf(reminder)) {
    hour_ = reminder.start.hour;
    minute_ = reminder.start.minute;
    second_ = withSeconds ? reminder.start.second : 0;
  }

  // The alarm of the due time on a date; none outside the accepted years.
  Time alarmOf(DayNumber due) const {
    const platform::CivilDate date = dateOfDay(due - notice_.days);
    const Time at = toAbsolute(LocalFields{date.year, date.month, date.day, hour_, minute_, second_, 0}, zone_);
    if (!at) return std::nullopt;
    return *at - notice_.seconds;
  }

  // A date on or before the first due date whose alarm can be at or after
  // the instant.
  std::optional<DayNumber> earliestDueFor(AbsoluteTime instant) const {
    const auto local = toLocal(instant + notice_.seconds, zone_);
    if (!local) return std::nullopt;
    return dayNumberOf(platform::CivilDate{local->year, local->month, local->day}) + notice_.days - 1;
  }

  // The first due date of the series whose alarm is at or after the instant.
  std::optional<Due> firstAlarmFrom(const RecurrenceSeries& series, AbsoluteTime instant) const {
    const auto from = earliestDueFor(instant);
    if (!from) return std::nullopt;
    std::optional<DayNumber> day = series.onOrAfter(*from);
    for (int step = 0; day && step < kMaxSteps; ++step, day = series.after(*day)) {
      const Time alarm = alarmOf(*day);
      if (!alarm) return std::nullopt;
      if (*alarm >= instant) return Due{*day, *alarm};
    }
    return std::nullopt;
  }

  const platform::CalendarZone& zone() const { return zone_; }

 private:
  const platform::CalendarZone& zone_;
  Notice notice_;
  int hour_ = 0;
  int minute_ = 0;
  int second_ = 0;
};

// The first due date that lies past the end of the series, if it ends.
std::optional<DayNumber> endOf(const ReminderRecord& reminder, const RecurrenceSeries& series, bool& noDates) {
  const RecurrenceRule& rule = reminder.recurrence;
  noDates = false;
  switch (static_cast<RecurrenceEnd>(rule.endKind)) {
    case RecurrenceEnd::AfterCount: {
      const auto end = series.nth(rule.endCount);
      if (!end) return std::nullopt;  // the years end first
      return *end;
    }
    case RecurrenceEnd::OnDate:
      // An end date that is no date cannot be kept to: nothing occurs.
      if (!isValidDate(rule.endDate.year, rule.endDate.month, rule.endDate.day)) {
        noDates = true;
        return std::nullopt;
      }
      return dayNumberOf(platform::CivilDate{rule.endDate.year, rule.endDate.month, rule.endDate.day}) + 1;
    case RecurrenceEnd::Never: break;
  }
  return std::nullopt;
}

bool insideEnd(const ReminderRecord& reminder, const RecurrenceSeries& series, DayNumber day) {
  bool noDates = false;
  const auto end = endOf(reminder, series, noDates);
  if (noDates) return false;
  return !end || day < *end;
}

// One computed occurrence: the result code and the absolute time.
struct Found {
  OccurrenceResult result = OccurrenceResult::NoOccurrence;
  AbsoluteTime time = 0;
};

Found classify(Time alarm, AbsoluteTime nowTime, const platform::CalendarZone& zone) {
  if (!alarm || !toLocal(*alarm, zone)) return Found{};
  return Found{*alarm < nowTime ? OccurrenceResult::Passed : OccurrenceResult::Upcoming, *alarm};
}

// The instant of the reminder's last occurrence: its latest instance when
// the clocks repeated that local time, so the occurrence itself is never
// found again as the next one.
Time lastOccurrenceOf(const ReminderRecord& reminder, const platform::CalendarZone& zone) {
  const SystemTime& last = reminder.lastOccurrence;
  if (!isValidMinute(last)) return std::nullopt;
  return toAbsolute(LocalFields{last.year, last.month, last.day, last.hour, last.minute, 0, 0}, zone,
                    platform::RepeatedTime::latest);
}

std::optional<RecurrenceSeries> seriesOf(const ReminderRecord& reminder) {
  const SystemTime& start = reminder.start;
  if (!isValidRecordTime(start)) return std::nullopt;
  return RecurrenceSeries::of(reminder.recurrence, dayNumberOf(platform::CivilDate{start.year, start.month, start.day}));
}

Found findNext(const ReminderRecord& reminder, AbsoluteTime nowTime, const platform::CalendarZone& zone) {
  const SystemTime& start = reminder.start;
  if (!isValidRecordTime(start)) return Found{};
  const bool hasLast = reminder.hasLastOccurrence == 1;
  if (reminder.recurrence.enabled != 1) {
    if (hasLast) return Found{};
    const Schedule single(reminder, true, zone);
    return classify(single.alarmOf(dayNumberOf(platform::CivilDate{start.year, start.month, start.day})), nowTime, zone);
  }
  const auto series = seriesOf(reminder);
  if (!series) return Found{};
  const Schedule schedule(reminder, false, zone);
  std::optional<Due> due;
  if (!hasLast) {
    const Time alarm = schedule.alarmOf(series->first());
    if (alarm) due = Due{series->first(), *alarm};
  } else {
    const Time last = lastOccurrenceOf(reminder, zone);
    if (!last) return Found{};
    due = schedule.firstAlarmFrom(*series, *last + kSecondsPerMinute);
  }
  if (!due || !insideEnd(reminder, *series, due->day)) return Found{};
  return classify(due->alarm, nowTime, zone);
}

// For a reminder whose next occurrence has passed: the latest occurrence of
// its series that is earlier than now.
Found latestPassed(const ReminderRecord& reminder, AbsoluteTime nowTime, const platform::CalendarZone& zone,
                   const Found& next) {
  const auto series = seriesOf(reminder);
  if (!series) return next;
  const Schedule schedule(reminder, false, zone);
  std::optional<DayNumber> end;
  if (const auto ahead = schedule.firstAlarmFrom(*series, nowTime)) end = ahead->day;
  bool noDates = false;
  if (const auto seriesEnd = endOf(reminder, *series, noDates)) end = end ? std::min(*end, *seriesEnd) : *seriesEnd;
  if (!end) return next;
  const auto day = series->before(*end);
  const Time alarm = day ? schedule.alarmOf(*day) : std::nullopt;
  if (!alarm || *alarm < next.time || *alarm >= nowTime) return next;
  return Found{OccurrenceResult::Passed, *alarm};
}

SystemTime localOf(AbsoluteTime time, const platform::CalendarZone& zone) {
  const auto local = toLocal(time, zone);
  return local ? systemTimeOf(*local) : SystemTime{};
}

Time nowTimeOf(const SystemTime& now, const platform::CalendarZone& zone) {
  if (!isValidMinute(now)) return std::nullopt;
  return toAbsolute(LocalFields{now.year, now.month, now.day, now.hour, now.minute, 0, 0}, zone);
}

Found advance(ReminderRecord& reminder, AbsoluteTime nowTime, const platform::CalendarZone& zone) {
  Found found = findNext(reminder, nowTime, zone);
  if (found.result != OccurrenceResult::Passed) return found;
  if (reminder.recurrence.enabled == 1) found = latestPassed(reminder, nowTime, zone, found);
  const std::uint16_t weekday = reminder.lastOccurrence.dayOfWeek;
  reminder.hasLastOccurrence = 1;
  reminder.lastOccurrence = localOf(found.time, zone);
  reminder.lastOccurrence.dayOfWeek = weekday;
  reminder.lastOccurrence.second = 0;
  reminder.lastOccurrence.milliseconds = 0;
  return found;
}

}  // namespace

OccurrenceResult NextOccurrence(const ReminderRecord& reminder, const SystemTime& now, SystemTime& occurrence,
                                const platform::CalendarZone& zone) {
  const Time nowTime = nowTimeOf(now, zone);
  if (!nowTime) return OccurrenceResult::NoOccurrence;
  const Found found = findNext(reminder, *nowTime, zone);
  if (found.result != OccurrenceResult::NoOccurrence) occurrence = localOf(found.time, zone);
  return found.result;
}

OccurrenceResult AdvanceOccurrence(ReminderRecord& reminder, const SystemTime& now, SystemTime& occurrence,
                                   const platform::CalendarZone& zone) {
  const Time nowTime = nowTimeOf(now, zone);
  if (!nowTime) return OccurrenceResult::NoOccurrence;
  const Found found = advance(reminder, *nowTime, zone);
  if (found.result != OccurrenceResult::NoOccurrence) occurrence = localOf(found.time, zone);
  return found.result;
}

OccurrenceResult FiresWithin(ReminderRecord& reminder, const SystemTime& now, unsigned minutes,
                             SystemTime& occurrence, const platform::CalendarZone& zone) {
  const Time nowTime = nowTimeOf(now, zone);
  if (!nowTime) return OccurrenceResult::NotWithin;
  const Found found = advance(reminder, *nowTime, zone);
  switch (found.result) {
    case OccurrenceResult::Passed:
      occurrence = localOf(found.time, zone);
      return OccurrenceResult::Missed;
    case OccurrenceResult::Upcoming:
      if (found.time > *nowTime + static_cast<AbsoluteTime>(minutes) * kSecondsPerMinute) {
        return OccurrenceResult::NotWithin;
      }
      occurrence = localOf(found.time, zone);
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
