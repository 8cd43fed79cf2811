#include "Common/time_layouts.h"

#include <algorithm>

namespace quorix {

void writeSystemTime(ByteWriter& out, const SystemTime& time) {
  for (std::uint16_t field : {time.year, time.month, time.dayOfWeek, time.day, time.hour, time.minute,
                              time.second, time.milliseconds}) {
    out.writeU16(field);
  }
}

namespace {

void writeName(ByteWriter& out, const std::array<char16_t, kTimeZoneNameUnits>& name) {
  for (char16_t unit : name) out.writeU16(static_cast<std::uint16_t>(unit));
}

DecodeError readName(ByteReader& in, std::array<char16_t, kTimeZoneNameUnits>& name) {
  for (char16_t& unit : name) {
    std::uint16_t raw = 0;
    if (DecodeError e = in.readU16(raw); e != DecodeError::None) return e;
    unit = static_cast<char16_t>(raw);
  }
  return DecodeError::None;
}

DecodeError readI32(ByteReader& in, std::int32_t& out) {
  std::uint32_t raw = 0;
  if (DecodeError e = in.readU32(raw); e != DecodeError::None) return e;
  out = static_cast<std::int32_t>(raw);
  return DecodeError::None;
}

}  // namespace

void writeTimeZoneInformation(ByteWriter& out, const TimeZoneInformation& zone) {
  out.writeU32(static_cast<std::uint32_t>(zone.bias));
  writeName(out, zone.standardName);
  writeSystemTime(out, zone.standardDate);
  out.writeU32(static_cast<std::uint32_t>(zone.standardBias));
  writeName(out, zone.daylightName);
  writeSystemTime(out, zone.daylightDate);
  out.writeU32(static_cast<std::uint32_t>(zone.daylightBias));
}

DecodeError readSystemTime(ByteReader& in, SystemTime& out) {
  // Checked as a whole first so that a short block leaves nothing half read.
  if (in.remaining() < kSystemTimeBytes) return DecodeError::ShortInput;
  for (std::uint16_t* field : {&out.year, &out.month, &out.dayOfWeek, &out.day, &out.hour, &out.minute,
                               &out.second, &out.milliseconds}) {
    (void)in.readU16(*field);
  }
  return DecodeError::None;
}

DecodeError readTimeZoneInformation(ByteReader& in, TimeZoneInformation& out) {
  if (in.remaining() < kTimeZoneInformationBytes) return DecodeError::ShortInput;
  TimeZoneInformation zone;
  (void)readI32(in, zone.bias);
  (void)readName(in, zone.standardName);
  (void)readSystemTime(in, zone.standardDate);
  (void)readI32(in, zone.standardBias);
  (void)readName(in, zone.daylightName);
  (void)readSystemTime(in, zone.daylightDate);
  (void)readI32(in, zone.daylightBias);
  out = zone;
  return DecodeError::None;
}

void setZoneName(std::array<char16_t, kTimeZoneNameUnits>& field, std::string_view name) {
  field.fill(u'\0');
  const std::size_t count = std::min(name.size(), kTimeZoneNameUnits - 1);
  for (std::size_t i = 0; i < count; ++i) field[i] = static_cast<char16_t>(static_cast<unsigned char>(name[i]));
}

std::string zoneName(const std::array<char16_t, kTimeZoneNameUnits>& field) {
  std::string name;
  for (char16_t unit : field) {
    if (unit == u'\0') break;
    name.push_back(static_cast<char>(unit));
  }
  return name;
}

bool zoneBiasesInRange(const TimeZoneInformation& zone) {
  const auto inRange = [](std::int64_t minutes) {
    return minutes >= -kMaxZoneOffsetMinutes && minutes <= kMaxZoneOffsetMinutes;
  };
  const std::int64_t bias = zone.bias;
  return inRange(bias) && inRange(zone.standardBias) && inRange(zone.daylightBias) &&
         inRange(bias + zone.standardBias) && inRange(bias + zone.daylightBias);
}

}  // namespace quorix
