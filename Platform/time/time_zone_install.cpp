#include "Platform/time/time_zone_install.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"

namespace quorix::platform {
namespace {

// "<name>" with only the characters a POSIX designation may hold.
std::string designation(const std::array<char16_t, kTimeZoneNameUnits>& field, std::string_view fallback) {
  std::string kept;
  for (char c : zoneName(field)) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                         c == '-';
    if (allowed) kept += c;
  }
  if (kept.size() < 3) kept = fallback;
  return kept;
}

// Minutes west of UTC as POSIX writes an offset: [-]h[:mm]. 64 bits: the
// negation of the most negative value is no overflow.
std::string posixOffset(std::int64_t minutesWest) {
  std::string text;
  if (minutesWest < 0) {
    text += '-';
    minutesWest = -minutesWest;
  }
  char buffer[48];
  const long long hours = minutesWest / 60;
  const long long minutes = minutesWest % 60;
  if (minutes == 0) {
    std::snprintf(buffer, sizeof buffer, "%lld", hours);
  } else {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", hours, minutes);
  }
  return text + buffer;
}

// A recurring rule "Mm.w.d/hh:mm:ss"; false when the date is not one.
bool posixDateRule(const SystemTime& date, std::string& out) {
  if (date.year != 0 || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 5 || date.dayOfWeek > 6 ||
      date.hour > 23 || date.minute > 59 || date.second > 59) {
    return false;
  }
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "M%u.%u.%u/%u:%02u:%02u", date.month, date.day, date.dayOfWeek, date.hour,
                date.minute, date.second);
  out = buffer;
  return true;
}

void putBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// One TZif header and data block with a single local time type and one
// transition to it at the dawn of time: the C library applies the footer's
// rule only to instants after the last transition, so there must be one.
void appendTzifBlock(std::vector<std::uint8_t>& out, int timeBytes, std::int32_t utcOffsetSeconds,
                     const std::string& name) {
  const std::string header = "TZif2";
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), 15, 0);
  const std::uint32_t charCount = static_cast<std::uint32_t>(name.size() + 1);
  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
  for (std::uint32_t count : {0u, 0u, 0u, 1u, 1u, charCount}) putBigEndian32(out, count);
  if (timeBytes == 8) putBigEndian32(out, 0xFFFFFFFFu);  // high half of the 64-bit -2^31
  putBigEndian32(out, 0x80000000u);                      // -2^31
  out.push_back(0);                                      // the transition's type
  putBigEndian32(out, static_cast<std::uint32_t>(utcOffsetSeconds));
  out.push_back(0);  // not daylight time
  out.push_back(0);  // designation index
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);
}

}  // namespace

std::string posixTzRule(const TimeZoneInformation& zone) {
  const std::string standard = designation(zone.standardName, "STD");
  const std::int64_t bias = zone.bias;
  std::string rule = "<" + standard + ">" + posixOffset(bias + zone.standardBias);
  std::string toDaylight, toStandard;
  if (posixDateRule(zone.daylightDate, toDaylight) && posixDateRule(zone.standardDate, toStandard)) {
    const std::string daylight = designation(zone.daylightName, "DST");
    rule += "<" + daylight + ">" + posixOffset(bias + zone.daylightBias) + "," + toDaylight + "," + toStandard;
  }
  return rule;
}

std::vector<std::uint8_t> tzifFileForRule(const TimeZoneInformation& zone) {
  // In range for a zone that zoneBiasesInRange accepts; computed in 64 bits
  // and clamped so that no block can overflow it.
  const std::int64_t minutesWest =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(zone.bias) + zone.standardBias, -kMaxZoneOffsetMinutes,
                               kMaxZoneOffsetMinutes);
  const auto offset = static_cast<std::int32_t>(-minutesWest * 60);
  const std::string name = designation(zone.standardName, "STD");
  std::vector<std::uint8_t> file;
  appendTzifBlock(file, 4, offset, name);  // version 1 data, for old readers
  appendTzifBlock(file, 8, offset, name);  // version 2 data
  const std::string footer = "\n" + posixTzRule(zone) + "\n";
  file.insert(file.end(), footer.begin(), footer.end());
  return file;
}

ZoneInstallCode installTimeZone(const TimeZoneInformation& zone, const std::string& zoneFile) {
  if (zoneFile == kSystemZoneFile && pathRootsRedirectedForTesting()) return ZoneInstallCode::NotPermitted;
  if (!zoneBiasesInRange(zone)) return ZoneInstallCode::Invalid;
  const std::vector<std::uint8_t> file = tzifFileForRule(zone);
  const FileStatus status = replaceFileAtomically(zoneFile, file, 0644);
  if (!status.ok()) return status.error == EACCES || status.error == EPERM ? ZoneInstallCode::NotPermitted
                                                                          : ZoneInstallCode::Failed;
  ::tzset();
  return ZoneInstallCode::Ok;
}

}  // namespace quorix::platform
