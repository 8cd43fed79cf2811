#include "Client/Quorix/reminders/month_steps.h"

#include <algorithm>

namespace quorix::reminders {

std::optional<int> NthWeekdayOfMonth(int year, int month, int ordinal, int weekday) {
  const int days = daysInMonth(year, month);
  if (days == 0 || ordinal < 0 || ordinal > 4 || weekday < 0 || weekday > 6) return std::nullopt;
  const int firstMatch = 1 + (weekday - weekdayOfDate(year, month, 1) + 7) % 7;
  if (ordinal == 4) return firstMatch + (days - firstMatch) / 7 * 7;
  // Every month has at least four of each weekday.
  return firstMatch + ordinal * 7;
}

std::optional<int> NthDayOfMonth(int year, int month, int ordinal) {
  const int days = daysInMonth(year, month);
  if (days == 0 || ordinal < 0 || ordinal > 4) return std::nullopt;
  return ordinal == 4 ? days : ordinal + 1;
}

std::optional<AbsoluteTime> ToFirstOfNextMonth(AbsoluteTime time) {
  const auto local = toLocal(time);
  if (!local) return std::nullopt;
  // A daylight-saving change moves the date of a step by at most one day, so
  // the days before (days in month - day - 1) steps all stay in this month.
  const int daysLeft = daysInMonth(local->year, local->month) - local->day;
  for (int step = std::max(1, daysLeft - 1); step <= daysLeft + 2; ++step) {
    const AbsoluteTime candidate = time + step * kSecondsPerDay;
    const auto next = toLocal(candidate);
    if (!next) return std::nullopt;
    if (next->month != local->month) return candidate;
  }
  return std::nullopt;
}

std::optional<AbsoluteTime> AdvanceMonths(AbsoluteTime time, unsigned count) {
  std::optional<AbsoluteTime> result = time;
  for (unsigned i = 0; i < count && result; ++i) result = ToFirstOfNextMonth(*result);
  return result;
}

}  // namespace quorix::reminders
