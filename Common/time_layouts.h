// The two packed blocks that follow SYS_TIME in the time broadcast: the
// server's local date and time (16 bytes) and its time zone (172 bytes), laid
// out field by field as the peers expect them, all little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Common/byte_codec.h"

namespace quorix {

// A calendar date and time; as a transition rule of a time zone, year 0 and
// day the occurrence of dayOfWeek in the month (1 to 4, 5 for the last).
struct SystemTime {
  std::uint16_t year = 0;
  std::uint16_t month = 0;       // 1 to 12
  std::uint16_t dayOfWeek = 0;   // 0 Sunday to 6 Saturday
  std::uint16_t day = 0;         // 1 to 31, or the occurrence in a rule
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t milliseconds = 0;

  friend bool operator==(const SystemTime&, const SystemTime&) = default;
};

inline constexpr std::size_t kTimeZoneNameUnits = 32;

// Biases are minutes to add to local time to get UTC (UTC = local + bias).
struct TimeZoneInformation {
  std::int32_t bias = 0;
  std::array<char16_t, kTimeZoneNameUnits> standardName{};
  SystemTime standardDate;       // daylight to standard; all zero without daylight time
  std::int32_t standardBias = 0;
  std::array<char16_t, kTimeZoneNameUnits> daylightName{};
  SystemTime daylightDate;       // standard to daylight; all zero without daylight time
  std::int32_t daylightBias = 0;

  friend bool operator==(const TimeZoneInformation&, const TimeZoneInformation&) = default;
};

inline constexpr std::size_t kSystemTimeBytes = 16;
inline constexpr std::size_t kTimeZoneInformationBytes = 172;

void writeSystemTime(ByteWriter& out, const SystemTime& time);
void writeTimeZoneInformation(ByteWriter& out, const TimeZoneInformation& zone);
DecodeError readSystemTime(ByteReader& in, SystemTime& out);
DecodeError readTimeZoneInformation(ByteReader& in, TimeZoneInformation& out);

// The most a zone's offset from UTC may be, in minutes either way: a bias,
// and a bias plus its standard or daylight bias (what local time then is).
inline constexpr std::int64_t kMaxZoneOffsetMinutes = 24 * 60;

// True when the three biases, and the offsets they make, are within
// kMaxZoneOffsetMinutes. Computed in 64 bits: any 32-bit values are safe.
bool zoneBiasesInRange(const TimeZoneInformation& zone);

// Stores an 8-bit name as UTF-16 units, cut to 31 units so that a NUL always
// ends it; reads it back up to the first NUL.
void setZoneName(std::array<char16_t, kTimeZoneNameUnits>& field, std::string_view name);
std::string zoneName(const std::array<char16_t, kTimeZoneNameUnits>& field);

}  // namespace quorix
