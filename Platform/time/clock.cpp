#include "Platform/time/clock.h"

#include "Platform/files/paths.h"

#include <cerrno>
#include <utility>

#include "Platform/time/time_zone.h"

namespace quorix::platform {

SystemTime toSystemTime(const std::tm& fields, std::uint16_t milliseconds) {
  SystemTime time;
  time.year = static_cast<std::uint16_t>(fields.tm_year + 1900);
  time.month = static_cast<std::uint16_t>(fields.tm_mon + 1);
  time.dayOfWeek = static_cast<std::uint16_t>(fields.tm_wday);
  time.day = static_cast<std::uint16_t>(fields.tm_mday);
  time.hour = static_cast<std::uint16_t>(fields.tm_hour);
  time.minute = static_cast<std::uint16_t>(fields.tm_min);
  time.second = static_cast<std::uint16_t>(fields.tm_sec);
  time.milliseconds = milliseconds;
  return time;
}

bool toTm(const SystemTime& time, std::tm& out) {
  if (time.year < 1970 || time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 ||
      time.hour > 23 || time.minute > 59 || time.second > 59 || time.milliseconds > 999) {
    return false;
  }
  std::tm fields{};
  fields.tm_year = time.year - 1900;
  fields.tm_mon = time.month - 1;
  fields.tm_mday = time.day;
  fields.tm_hour = time.hour;
  fields.tm_min = time.minute;
  fields.tm_sec = time.second;
  fields.tm_isdst = -1;
  out = fields;
  return true;
}

std::time_t RealClock::now() const { return std::time(nullptr); }

SystemTime RealClock::localTime() const {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return toSystemTime(local, static_cast<std::uint16_t>(now.tv_nsec / 1'000'000));
}

TimeZoneInformation RealClock::timeZone() const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return buildTimeZoneInformation(local.tm_year + 1900, LocalZoneProbe());
}

ClockSetStatus RealClock::setLocalTime(const SystemTime& local) {
  std::tm fields{};
  if (!toTm(local, fields)) return {ClockSetCode::InvalidTime, EINVAL};
  if (pathRootsRedirectedForTesting()) return {ClockSetCode::NotPermitted, EPERM};
  const std::time_t seconds = ::mktime(&fields);
  if (seconds == static_cast<std::time_t>(-1)) return {ClockSetCode::InvalidTime, EINVAL};
  const timespec value{seconds, static_cast<long>(local.milliseconds) * 1'000'000};
  if (::clock_settime(CLOCK_REALTIME, &value) != 0) {
    const int error = errno;
    return {error == EPERM ? ClockSetCode::NotPermitted : ClockSetCode::Failed, error};
  }
  return {};
}

const Clock& systemClock() {
  static const RealClock clock;
  return clock;
}

FakeClock::FakeClock(std::time_t now, long utcOffsetSeconds, const TimeZoneInformation& zone)
    : FakeClock(now, fixedOffsetZone(utcOffsetSeconds), zone) {}

FakeClock::FakeClock(std::time_t now, std::shared_ptr<const CalendarZone> calendar, const TimeZoneInformation& zone)
    : now_(now), calendar_(std::move(calendar)), zone_(zone) {}

std::time_t FakeClock::now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

SystemTime FakeClock::localTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return toSystemTime(toLocalCalendar(now_, *calendar_), milliseconds_);
}

TimeZoneInformation FakeClock::timeZone() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return zone_;
}

ClockSetStatus FakeClock::setLocalTime(const SystemTime& local) {
  std::tm fields{};
  if (!toTm(local, fields)) return {ClockSetCode::InvalidTime, EINVAL};
  std::lock_guard<std::mutex> lock(mutex_);
  if (!settingAllowed_) return {ClockSetCode::NotPermitted, EPERM};
  now_ = fromLocalCalendar(fields, *calendar_);
  milliseconds_ = local.milliseconds;
  lastSet_ = local;
  return {};
}

void FakeClock::advance(std::time_t seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_ += seconds;
}

void FakeClock::setNow(std::time_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_ = now;
}

void FakeClock::setMilliseconds(std::uint16_t milliseconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  milliseconds_ = milliseconds;
}

void FakeClock::allowSetting(bool allowed) {
  std::lock_guard<std::mutex> lock(mutex_);
  settingAllowed_ = allowed;
}

std::optional<SystemTime> FakeClock::lastSetTime() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastSet_;
}

}  // namespace quorix::platform
