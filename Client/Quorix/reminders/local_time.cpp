#include "Client/Quorix/reminders/local_time.h"

#include <ctime>

#include "Platform/time/civil_days.h"
#include "Platform/time/local_calendar.h"

namespace quorix::reminders {

bool isLeapYear(int year) { return platform::isLeapYear(year); }

int daysInMonth(int year, int month) { return platform::daysInMonth(year, month); }

int weekdayOfDate(int year, int month, int day) { return platform::weekdayOf(platform::CivilDate{year, month, day}); }

bool isValidDate(int year, int month, int day) {
  return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
         day <= daysInMonth(year, month);
}

bool isValidRecordTime(const SystemTime& time) {
  return isValidDate(time.year, time.month, time.day) && time.hour < 24 && time.minute < 60 && time.second < 60 &&
         time.milliseconds < 1000;
}

std::optional<AbsoluteTime> toAbsolute(const LocalFields& local, const platform::CalendarZone& zone,
                                       platform::RepeatedTime repeated) {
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
  return static_cast<AbsoluteTime>(platform::fromLocalCalendar(fields, zone, repeated));
}

std::optional<LocalFields> toLocal(AbsoluteTime time, const platform::CalendarZone& zone) {
  const std::tm fields = platform::toLocalCalendar(static_cast<std::time_t>(time), zone);
  LocalFields local;
  local.year = fields.tm_year + 1900;
  if (local.year < kFirstYear || local.year > kLastYear) return std::nullopt;
  local.month = fields.tm_mon + 1;
  local.day = fields.tm_mday;
  local.hour = fields.tm_hour;
  local.minute = fields.tm_min;
  local.second = fields.tm_sec;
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
