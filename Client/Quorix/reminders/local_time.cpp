#include "Client/Quorix/reminders/local_time.h"

#include <ctime>

#include "Platform/local_calendar.h"

namespace quorix::reminders {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

int weekdayOfDate(int year, int month, int day) {
  // Days since 1970-01-01 (a Thursday) by the civil-from-days inverse.
  const int y = month <= 2 ? year - 1 : year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  const int monthIndex = month > 2 ? month - 3 : month + 9;
  const int dayOfYear = (153 * monthIndex + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const long long days = static_cast<long long>(era) * 146097 + dayOfEra - 719468;
  const long long weekday = (days + 4) % 7;
  return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

bool isValidDate(int year, int month, int day) {
  return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
         day <= daysInMonth(year, month);
}

bool isValidRecordTime(const SystemTime& time) {
  return isValidDate(time.year, time.month, time.day) && time.hour < 24 && time.minute < 60 && time.second < 60 &&
         time.milliseconds < 1000;
}

std::optional<AbsoluteTime> toAbsolute(const LocalFields& local) {
  if (!isValidDate(local.year, local.month, local.day) || local.hour < 0 || local.hour > 23 || local.minute < 0 ||
      local.minute > 59 || local.second < 0 || local.second > 59) {
    return std::nullopt;
  }
  std::tm fields{};
  fields.tm_year = local.year - 1900;
  fields.tm_mon = local.month - 1;
  fields.tm_mday = local.day;
  fields.tm_hour = local.hour;
  fields.tm_min = local.minute;
  fields.tm_sec = local.second;
  fields.tm_isdst = -1;
  const std::optional<std::time_t> result = platform::fromLocalCalendar(fields);
  if (!result) return std::nullopt;
  return static_cast<AbsoluteTime>(*result);
}

std::optional<LocalFields> toLocal(AbsoluteTime time) {
  const auto seconds = static_cast<std::time_t>(time);
  std::tm fields{};
  if (!platform::toLocalCalendar(seconds, fields)) return std::nullopt;
  LocalFields local;
  local.year = fields.tm_year + 1900;
  if (local.year < kFirstYear || local.year > kLastYear) return std::nullopt;
  local.month = fields.tm_mon + 1;
  local.day = fields.tm_mday;
  local.hour = fields.tm_hour;
  local.minute = fields.tm_min;
  local.second = fields.tm_sec > 59 ? 59 : fields.tm_sec;
  local.weekday = fields.tm_wday;
  return local;
}

SystemTime systemTimeOf(const LocalFields& local) {
  SystemTime time;
  time.year = static_cast<std::uint16_t>(local.year);
  time.month = static_cast<std::uint16_t>(local.month);
  time.dayOfWeek = static_cast<std::uint16_t>(local.weekday);
  time.day = static_cast<std::uint16_t>(local.day);
  time.hour = static_cast<std::uint16_t>(local.hour);
  time.minute = static_cast<std::uint16_t>(local.minute);
  time.second = static_cast<std::uint16_t>(local.second);
  return time;
}

SystemTime currentLocalTime(const platform::Clock& clock) {
  SystemTime time = clock.localTime();
  if (time.year < kFirstYear || time.year > kLastYear) return SystemTime{};
  if (time.second > 59) time.second = 59;  // a leap second counts as the one before
  return time;
}

SystemTime currentLocalTime() { return currentLocalTime(platform::systemClock()); }

}  // namespace quorix::reminders
