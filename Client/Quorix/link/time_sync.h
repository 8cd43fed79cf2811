// Applying the server's time broadcast to the local clock.
//
// The server sends its local date and time (16 bytes) and its time zone
// (172 bytes) as two datagrams after SYS_TIME. A datagram of any other size,
// or whose fields are out of range, touches nothing. The received local time
// is compared with this machine's local time (like with like) on year, month,
// day, hour, minute and second; the clock is set only when one differs, and
// the broadcast counts as applied only when the clocks already agreed or the
// set succeeded.
#pragma once

#include <cstdint>
#include <span>

#include "Common/time_layouts.h"
#include "Platform/time/clock.h"

namespace quorix::client {

enum class TimeApply {
  Disabled,      // time sync is off
  WrongSize,     // not exactly 16 bytes
  BadFields,     // month 13, hour 24 and the like
  AlreadyEqual,  // the clocks agree to the second: nothing set, applied
  Set,           // the clock was set: applied
  SetFailed,     // the clock could not be set (no privilege): not applied
};

bool isApplied(TimeApply result);

// True when every field of a date and time is in range.
bool isValidSystemTime(const SystemTime& time);

TimeApply applyServerTime(std::span<const std::uint8_t> datagram, bool timeSync, platform::Clock& clock,
                          int* error = nullptr);

// Sets the machine's time zone. Linux keeps the zone in the system's own
// configuration, which the clock interface does not change; a program that
// can change it installs a setter.
class TimeZoneSetter {
 public:
  virtual ~TimeZoneSetter() = default;
  virtual bool setTimeZone(const TimeZoneInformation& zone) = 0;
};

// Sets the system's zone by replacing /etc/localtime (needs root).
class SystemTimeZoneSetter final : public TimeZoneSetter {
 public:
  bool setTimeZone(const TimeZoneInformation& zone) override;
};

enum class ZoneApply { Disabled, WrongSize, BadFields, AlreadyEqual, Set, SetFailed, NoSetter };

// Compares the received zone block with the local one byte for byte and sets
// it when they differ. A block whose biases, or the offsets they make, pass
// a day, or whose rule dates are not dates, is refused (BadFields).
ZoneApply applyServerZone(std::span<const std::uint8_t> datagram, bool timeSync, const platform::Clock& clock,
                          TimeZoneSetter* setter);

}  // namespace quorix::client
