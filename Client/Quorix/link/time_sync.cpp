#include "Client/Quorix/link/time_sync.h"

#include "Common/byte_codec.h"
#include "Platform/time/time_zone_install.h"

namespace quorix::client {
namespace {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// A zone rule date is either all zero or a month/occurrence/time in range.
bool isValidRule(const SystemTime& rule) {
  if (rule == SystemTime{}) return true;
  return rule.month >= 1 && rule.month <= 12 && rule.dayOfWeek <= 6 && rule.day >= 1 && rule.day <= 31 &&
         rule.hour <= 23 && rule.minute <= 59 && rule.second <= 59 && rule.milliseconds <= 999;
}

}  // namespace

bool isApplied(TimeApply result) { return result == TimeApply::AlreadyEqual || result == TimeApply::Set; }

bool isValidSystemTime(const SystemTime& t) {
  if (t.year < 1970 || t.year > 9999 || t.month < 1 || t.month > 12) return false;
  if (t.day < 1 || t.day > daysInMonth(t.year, t.month)) return false;
  return t.dayOfWeek <= 6 && t.hour <= 23 && t.minute <= 59 && t.second <= 59 && t.milliseconds <= 999;
}

TimeApply applyServerTime(std::span<const std::uint8_t> datagram, bool timeSync, platform::Clock& clock,
                          int* error) {
  if (datagram.size() != kSystemTimeBytes) return TimeApply::WrongSize;
  if (!timeSync) return TimeApply::Disabled;
  ByteReader reader(datagram);
  SystemTime received;
  if (readSystemTime(reader, received) != DecodeError::None || !isValidSystemTime(received)) {
    return TimeApply::BadFields;
  }
  const SystemTime local = clock.localTime();
  if (local.year == received.year && local.month == received.month && local.day == received.day &&
      local.hour == received.hour && local.minute == received.minute && local.second == received.second) {
    return TimeApply::AlreadyEqual;
  }
  const platform::ClockSetStatus status = clock.setLocalTime(received);
  if (error != nullptr) *error = status.error;
  return status.ok() ? TimeApply::Set : TimeApply::SetFailed;
}

ZoneApply applyServerZone(std::span<const std::uint8_t> datagram, bool timeSync, const platform::Clock& clock,
                          TimeZoneSetter* setter) {
  if (datagram.size() != kTimeZoneInformationBytes) return ZoneApply::WrongSize;
  if (!timeSync) return ZoneApply::Disabled;
  ByteReader reader(datagram);
  TimeZoneInformation received;
  if (readTimeZoneInformation(reader, received) != DecodeError::None || !isValidRule(received.standardDate) ||
      !isValidRule(received.daylightDate) || !zoneBiasesInRange(received)) {
    return ZoneApply::BadFields;
  }
  ByteWriter local;
  writeTimeZoneInformation(local, clock.timeZone());
  if (std::equal(local.bytes().begin(), local.bytes().end(), datagram.begin(), datagram.end())) {
    return ZoneApply::AlreadyEqual;
  }
  if (setter == nullptr) return ZoneApply::NoSetter;
  return setter->setTimeZone(received) ? ZoneApply::Set : ZoneApply::SetFailed;
}

bool SystemTimeZoneSetter::setTimeZone(const TimeZoneInformation& zone) {
  return platform::installTimeZone(zone) == platform::ZoneInstallCode::Ok;
}

}  // namespace quorix::client
