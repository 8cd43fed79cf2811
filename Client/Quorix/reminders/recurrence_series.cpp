#include "Client/Quorix/reminders/recurrence_series.h"

#include <algorithm>
#include <bit>

#include "Client/Quorix/reminders/local_time.h"
#include "Client/Quorix/reminders/month_steps.h"

namespace quorix::reminders {

namespace {

const DayNumber kFirstDay = platform::daysFromCivil(platform::CivilDate{kFirstYear, 1, 1});
const DayNumber kLastDay = platform::daysFromCivil(platform::CivilDate{kLastYear, 12, 31});
constexpr std::int64_t kLastMonth = std::int64_t{kLastYear} * 12 + 11;

// A month or year whose day number a month lacks comes round again within
// the Gregorian cycle of 400 years; looking that far finds every date there
// is.
constexpr std::int64_t kCycleMonths = 4800;
constexpr std::int64_t kCycleYears = 400;

std::int64_t ceilDivide(std::int64_t a, std::int64_t b) { return a <= 0 ? 0 : (a + b - 1) / b; }

std::optional<DayNumber> inRange(DayNumber day) {
  if (day < kFirstDay || day > kLastDay) return std::nullopt;
  return day;
}

}  // namespace

DayNumber dayNumberOf(const platform::CivilDate& date) { return platform::daysFromCivil(date); }
platform::CivilDate dateOfDay(DayNumber day) { return platform::civilFromDays(day); }

RecurrenceSeries::RecurrenceSeries(Kind kind, const RecurrenceRule& rule, std::int64_t step)
    : kind_(kind), step_(step) {
  dayOfMonth_ = rule.dayOfMonth;
  ordinal_ = rule.ordinal;
  ordinalDay_ = rule.ordinalDay;
  month_ = (rule.monthMode == 1 ? rule.ordinalMonth : rule.dayMonth) + 1;
  for (int i = 0; i < 7; ++i) {
    if (rule.weekdays[i] == 1) weekdays_ = static_cast<std::uint8_t>(weekdays_ | (1u << i));
  }
  perWeek_ = std::popcount(weekdays_);
}

std::optional<RecurrenceSeries> RecurrenceSeries::of(const RecurrenceRule& rule, DayNumber startDay) {
  if (!inRange(startDay)) return std::nullopt;
  const std::int64_t step = rule.interval == 0 ? 1 : rule.interval;
  std::optional<RecurrenceSeries> series;
  const bool byOrdinal = rule.monthMode == 1;
  switch (static_cast<RecurrencePattern>(rule.pattern)) {
    case RecurrencePattern::Daily: series = RecurrenceSeries(Kind::daily, rule, step); break;
    case RecurrencePattern::Weekly: series = RecurrenceSeries(Kind::weekly, rule, step); break;
    case RecurrencePattern::Monthly:
      series = RecurrenceSeries(byOrdinal ? Kind::monthlyOnOrdinal : Kind::monthlyOnDay, rule, step);
      break;
    case RecurrencePattern::Yearly:
      series = RecurrenceSeries(byOrdinal ? Kind::yearlyOnOrdinal : Kind::yearlyOnDay, rule, step);
      break;
    default: return std::nullopt;
  }
  RecurrenceSeries& s = *series;
  const bool ordinalKind = s.kind_ == Kind::monthlyOnOrdinal || s.kind_ == Kind::yearlyOnOrdinal;
  const bool dayKind = s.kind_ == Kind::monthlyOnDay || s.kind_ == Kind::yearlyOnDay;
  const bool yearly = s.kind_ == Kind::yearlyOnDay || s.kind_ == Kind::yearlyOnOrdinal;
  if (s.kind_ == Kind::weekly && s.weekdays_ == 0) return std::nullopt;
  if (ordinalKind && (s.ordinal_ > 4 || s.ordinalDay_ > 7)) return std::nullopt;
  if (dayKind && (s.dayOfMonth_ < 1 || s.dayOfMonth_ > 31)) return std::nullopt;
  if (yearly && s.month_ > 12) return std::nullopt;
  // A day number the rule's month never has (30 February, 31 April).
  if (s.kind_ == Kind::yearlyOnDay && s.dayOfMonth_ > platform::daysInMonth(2000, s.month_)) return std::nullopt;

  // The first date: the rule's first date on or after the start, found
  // period by period (every period counts while looking for it).
  switch (s.kind_) {
    case Kind::daily: s.first_ = startDay; break;
    case Kind::weekly: {
      DayNumber day = startDay;
      while (((s.weekdays_ >> platform::weekdayFromDays(day)) & 1u) == 0) ++day;
      s.first_ = day;
      break;
    }
    default: {
      const std::int64_t limit = yearly ? kCycleYears + 8 : 3;
      std::optional<DayNumber> found;
      for (std::int64_t period = s.periodOf(startDay), n = 0; n <= limit && !found; ++period, ++n) {
        const auto day = s.dateInPeriod(period);
        if (day && *day >= startDay) found = day;
      }
      if (!found) return std::nullopt;
      s.first_ = *found;
      break;
    }
  }
  if (!inRange(s.first_)) return std::nullopt;
  if (s.kind_ == Kind::weekly) {
    const int weekday = platform::weekdayFromDays(s.first_);
    s.anchor_ = s.first_ - weekday;
    s.firstWeekCount_ = std::popcount(static_cast<unsigned>(s.weekdays_ >> weekday));
  } else if (s.kind_ != Kind::daily) {
    s.anchor_ = s.periodOf(s.first_);
  }
  return series;
}

std::int64_t RecurrenceSeries::periodOf(DayNumber day) const {
  const platform::CivilDate date = dateOfDay(day);
  if (kind_ == Kind::yearlyOnDay || kind_ == Kind::yearlyOnOrdinal) return date.year;
  return std::int64_t{date.year} * 12 + date.month - 1;
}

std::optional<DayNumber> RecurrenceSeries::dateInPeriod(std::int64_t period) const {
  int year = 0;
  int month = 0;
  if (kind_ == Kind::yearlyOnDay || kind_ == Kind::yearlyOnOrdinal) {
    if (period < kFirstYear || period > kLastYear) return std::nullopt;
    year = static_cast<int>(period);
    month = month_;
  } else {
    if (period < std::int64_t{kFirstYear} * 12 || period > kLastMonth) return std::nullopt;
    year = static_cast<int>(period / 12);
    month = static_cast<int>(period % 12) + 1;
  }
  std::optional<int> day;
  if (kind_ == Kind::monthlyOnDay || kind_ == Kind::yearlyOnDay) {
    if (dayOfMonth_ <= platform::daysInMonth(year, month)) day = dayOfMonth_;
  } else if (ordinalDay_ == 7) {
    day = NthDayOfMonth(year, month, ordinal_);
  } else {
    day = NthWeekdayOfMonth(year, month, ordinal_, ordinalDay_);
  }
  if (!day) return std::nullopt;
  return dayNumberOf(platform::CivilDate{year, month, *day});
}

std::optional<DayNumber> RecurrenceSeries::weeklyOnOrAfter(DayNumber day) const {
  const DayNumber weekStart = day - platform::weekdayFromDays(day);
  const std::int64_t week = (weekStart - anchor_) / 7;
  if (week % step_ == 0) {
    for (DayNumber d = day; d < weekStart + 7; ++d) {
      if ((weekdays_ >> (d - weekStart)) & 1u) return d;
    }
  }
  const std::int64_t next = (week / step_ + 1) * step_;
  return anchor_ + 7 * next + std::countr_zero(static_cast<unsigned>(weekdays_));
}

std::uint64_t RecurrenceSeries::weeklyCountBefore(DayNumber day) const {
  auto selectedBefore = [this](DayNumber from, DayNumber to) {  // selected days in [from, to)
    std::uint64_t count = 0;
    for (DayNumber d = from; d < to; ++d) count += (weekdays_ >> platform::weekdayFromDays(d)) & 1u;
    return count;
  };
  const DayNumber weekStart = day - platform::weekdayFromDays(day);
  const std::int64_t week = (weekStart - anchor_) / 7;
  if (week == 0) return selectedBefore(first_, day);
  const auto earlierWeeks = static_cast<std::uint64_t>(ceilDivide(week, step_));  // the first week included
  std::uint64_t count = static_cast<std::uint64_t>(firstWeekCount_) + (earlierWeeks - 1) * perWeek_;
  if (week % step_ == 0) count += selectedBefore(weekStart, day);
  return count;
}

std::optional<DayNumber> RecurrenceSeries::weeklyNth(std::uint64_t n) const {
  auto selectedFrom = [this](DayNumber weekStart, DayNumber from, std::uint64_t index) -> std::optional<DayNumber> {
    for (DayNumber d = from; d < weekStart + 7; ++d) {
      if (((weekdays_ >> (d - weekStart)) & 1u) && index-- == 0) return d;
    }
    return std::nullopt;
  };
  if (n < static_cast<std::uint64_t>(firstWeekCount_)) return selectedFrom(anchor_, first_, n);
  const std::uint64_t rest = n - static_cast<std::uint64_t>(firstWeekCount_);
  const auto week = static_cast<std::int64_t>(1 + rest / static_cast<std::uint64_t>(perWeek_));
  if (week > (kLastDay - anchor_) / 7 / step_ + 1) return std::nullopt;
  const DayNumber weekStart = anchor_ + 7 * step_ * week;
  return selectedFrom(weekStart, weekStart, rest % static_cast<std::uint64_t>(perWeek_));
}

std::optional<DayNumber> RecurrenceSeries::onOrAfter(DayNumber day) const {
  day = std::max(day, first_);
  if (day > kLastDay) return std::nullopt;
  switch (kind_) {
    case Kind::daily: return inRange(first_ + ceilDivide(day - first_, step_) * step_);
    case Kind::weekly: {
      const auto found = weeklyOnOrAfter(day);
      return found ? inRange(*found) : std::nullopt;
    }
    default: break;
  }
  const std::int64_t limit = (kind_ == Kind::monthlyOnDay ? kCycleMonths : kCycleYears) + 1;
  std::int64_t period = anchor_ + ceilDivide(periodOf(day) - anchor_, step_) * step_;
  const bool yearly = kind_ == Kind::yearlyOnDay || kind_ == Kind::yearlyOnOrdinal;
  const std::int64_t lastPeriod = yearly ? kLastYear : kLastMonth;
  for (std::int64_t n = 0; n <= limit && period <= lastPeriod; ++n, period += step_) {
    const auto found = dateInPeriod(period);
    if (found && *found >= day) return inRange(*found);
  }
  return std::nullopt;
}

std::uint64_t RecurrenceSeries::countBefore(DayNumber day, std::uint64_t cap) const {
  if (day <= first_) return 0;
  std::uint64_t count = 0;
  switch (kind_) {
    case Kind::daily: count = static_cast<std::uint64_t>(ceilDivide(day - first_, step_)); break;
    case Kind::weekly: count = weeklyCountBefore(day); break;
    default:
      for (std::optional<DayNumber> d = first_; d && *d < day && count < cap; d = after(*d)) ++count;
      break;
  }
  return std::min(count, cap);
}

std::optional<DayNumber> RecurrenceSeries::nth(std::uint64_t n) const {
  switch (kind_) {
    case Kind::daily: {
      if (n > static_cast<std::uint64_t>(kLastDay - first_)) return std::nullopt;
      return inRange(first_ + static_cast<std::int64_t>(n) * step_);
    }
    case Kind::weekly: {
      const auto found = weeklyNth(n);
      return found ? inRange(*found) : std::nullopt;
    }
    default: break;
  }
  std::optional<DayNumber> d = first_;
  for (std::uint64_t i = 0; i < n && d; ++i) d = after(*d);
  return d;
}

std::optional<DayNumber> RecurrenceSeries::before(DayNumber day) const {
  if (day <= first_) return std::nullopt;
  switch (kind_) {
    case Kind::daily:
    case Kind::weekly: return nth(countBefore(day, UINT64_MAX) - 1);
    default: break;
  }
  // Month and year kinds: step back period by period from the day's own.
  const std::int64_t limit = (kind_ == Kind::monthlyOnDay ? kCycleMonths : kCycleYears) + 1;
  std::int64_t period = anchor_ + (periodOf(day) - anchor_) / step_ * step_;
  for (std::int64_t n = 0; n <= limit && period >= anchor_; ++n, period -= step_) {
    const auto found = dateInPeriod(period);
    if (found && *found < day) return found;
  }
  return std::nullopt;
}

}  // namespace quorix::reminders
