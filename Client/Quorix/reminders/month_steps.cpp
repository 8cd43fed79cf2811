#include "Client/Quorix/reminders/month_steps.h"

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

std::optional<AbsoluteTime> AdvanceMonths(AbsoluteTime time, unsigned count, const platform::CalendarZone& zone) {
  if (count == 0) return time;
  const auto local = toLocal(time, zone);
  if (!local) return std::nullopt;
  const long long month = static_cast<long long>(local->year) * 12 + local->month - 1 + count;
  const long long year = month / 12;
  if (year > kLastYear) return std::nullopt;
  return toAbsolute(LocalFields{static_cast<int>(year), static_cast<int>(month % 12) + 1, 1, local->hour,
                                local->minute, local->second, 0},
                    zone);
}

std::optional<AbsoluteTime> ToFirstOfNextMonth(AbsoluteTime time, const platform::CalendarZone& zone) {
  return AdvanceMonths(time, 1, zone);
}

}  // namespace quorix::reminders
