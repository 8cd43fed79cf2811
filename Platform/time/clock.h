// The clock interface: what time it is, the local zone's block, and setting
// the clock. Programs take a Clock&; tests pass a FakeClock and never touch
// the real clock.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>

#include "Common/time_layouts.h"
#include "Platform/time/local_calendar.h"

namespace quorix::platform {

enum class ClockSetCode { Ok, NotPermitted, InvalidTime, Failed };

struct ClockSetStatus {
  ClockSetCode code = ClockSetCode::Ok;
  int error = 0;
  bool ok() const { return code == ClockSetCode::Ok; }
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since 1970 (UTC).
  virtual std::time_t now() const = 0;
  // The local date and time, with milliseconds.
  virtual SystemTime localTime() const = 0;
  // The zone in which localTime() is told; calendar arithmetic on local
  // times uses it too.
  virtual const CalendarZone& calendarZone() const = 0;
  // The local zone's 172-byte block for the current year.
  virtual TimeZoneInformation timeZone() const = 0;
  // Sets the clock to a local date and time. Needs the privilege to set the
  // clock; without it the result is NotPermitted and nothing changes.
  virtual ClockSetStatus setLocalTime(const SystemTime& local) = 0;
};

// The system clock (clock_gettime/clock_settime) and the process's zone.
class RealClock final : public Clock {
 public:
  std::time_t now() const override;
  SystemTime localTime() const override;
  const CalendarZone& calendarZone() const override { return processZone(); }
  TimeZoneInformation timeZone() const override;
  ClockSetStatus setLocalTime(const SystemTime& local) override;
};

// The process's one real clock, for code that has no clock handed to it.
const Clock& systemClock();

// A clock that stands still until told otherwise, in a zone of fixed offset
// or in a zone of the caller's choice (one with daylight saving).
class FakeClock final : public Clock {
 public:
  FakeClock(std::time_t now, long utcOffsetSeconds, const TimeZoneInformation& zone);
  FakeClock(std::time_t now, std::shared_ptr<const CalendarZone> calendar, const TimeZoneInformation& zone);

  std::time_t now() const override;
  SystemTime localTime() const override;
  const CalendarZone& calendarZone() const override { return *calendar_; }
  TimeZoneInformation timeZone() const override;
  ClockSetStatus setLocalTime(const SystemTime& local) override;

  void advance(std::time_t seconds);
  // Puts the clock at an instant (a change of the system time, as a user or
  // the time sync makes it).
  void setNow(std::time_t now);
  void setMilliseconds(std::uint16_t milliseconds);
  void allowSetting(bool allowed);
  // The local time last passed to a successful setLocalTime.
  std::optional<SystemTime> lastSetTime() const;

 private:
  mutable std::mutex mutex_;
  std::time_t now_;
  std::uint16_t milliseconds_ = 0;
  std::shared_ptr<const CalendarZone> calendar_;
  TimeZoneInformation zone_;
  bool settingAllowed_ = true;
  std::optional<SystemTime> lastSet_;
};

// Calendar conversions shared by both clocks.
SystemTime toSystemTime(const std::tm& fields, std::uint16_t milliseconds);
// False when the fields are out of range (month 13, day 32, hour 24 ...).
bool toTm(const SystemTime& time, std::tm& out);

}  // namespace quorix::platform
