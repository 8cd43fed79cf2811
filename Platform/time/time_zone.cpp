#include "Platform/time/time_zone.h"

#include <vector>

#include "Platform/time/civil_days.h"

namespace quorix::platform {

namespace {

struct Transition {
  std::time_t instant;  // first second of the new offset
  ZoneOffset before;
  ZoneOffset after;
};

std::time_t startOfYearUtc(int year) {
  std::tm start{};
  start.tm_year = year - 1900;
  start.tm_mon = 0;
  start.tm_mday = 1;
  return ::timegm(&start);
}

// Narrows (lo, hi] down to the first second whose offset differs from lo's.
std::time_t findChange(const ZoneProbe& zone, std::time_t lo, std::time_t hi, long offsetAtLo) {
  while (hi - lo > 1) {
    const std::time_t middle = lo + (hi - lo) / 2;
    if (zone.at(middle).utcOffsetSeconds == offsetAtLo) {
      lo = middle;
    } else {
      hi = middle;
    }
  }
  return hi;
}

std::vector<Transition> transitionsOfYear(int year, const ZoneProbe& zone) {
  const std::time_t begin = startOfYearUtc(year);
  const std::time_t end = startOfYearUtc(year + 1);
  constexpr std::time_t kStep = 6 * 3600;  // changes are weeks apart; a 6-hour step sees each one
  std::vector<Transition> found;
  ZoneOffset previous = zone.at(begin);
  for (std::time_t t = begin + kStep; t < end + kStep; t += kStep) {
    const std::time_t probe = t < end ? t : end - 1;
    ZoneOffset current = zone.at(probe);
    if (current.utcOffsetSeconds != previous.utcOffsetSeconds) {
      const std::time_t instant = findChange(zone, probe - kStep, probe, previous.utcOffsetSeconds);
      found.push_back({instant, previous, zone.at(instant)});
    }
    previous = std::move(current);
    if (probe == end - 1) break;
  }
  return found;
}

// The rule names the wall-clock moment of the change as the old offset shows it.
SystemTime ruleOfTransition(const Transition& change) {
  const std::time_t localAtChange = change.instant + change.before.utcOffsetSeconds;
  std::tm local{};
  ::gmtime_r(&localAtChange, &local);
  return occurrenceRule(local);
}

}  // namespace

SystemTime occurrenceRule(const std::tm& local) {
  SystemTime rule;
  rule.year = 0;
  rule.month = static_cast<std::uint16_t>(local.tm_mon + 1);
  rule.dayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
  const int occurrence = (local.tm_mday - 1) / 7 + 1;
  const bool last = local.tm_mday + 7 > daysInMonth(local.tm_year + 1900, local.tm_mon + 1);
  rule.day = static_cast<std::uint16_t>(last ? 5 : occurrence);
  rule.hour = static_cast<std::uint16_t>(local.tm_hour);
  rule.minute = static_cast<std::uint16_t>(local.tm_min);
  rule.second = static_cast<std::uint16_t>(local.tm_sec);
  return rule;
}

LocalZoneProbe::LocalZoneProbe() { ::tzset(); }

ZoneOffset LocalZoneProbe::at(std::time_t instant) const {
  std::tm local{};
  if (!::localtime_r(&instant, &local)) return {};
  return {local.tm_gmtoff, local.tm_zone ? std::string(local.tm_zone) : std::string()};
}

TimeZoneInformation buildTimeZoneInformation(int year, const ZoneProbe& zone) {
  TimeZoneInformation info;
  const std::vector<Transition> changes = transitionsOfYear(year, zone);
  const Transition* toDaylight = nullptr;
  const Transition* toStandard = nullptr;
  for (const Transition& change : changes) {
    if (change.after.utcOffsetSeconds > change.before.utcOffsetSeconds) {
      toDaylight = &change;
    } else {
      toStandard = &change;
    }
  }
  if (changes.size() != 2 || !toDaylight || !toStandard) {
    // No recurring daylight time: the offset in force at the end of the year.
    const ZoneOffset offset = zone.at(startOfYearUtc(year + 1) - 1);
    info.bias = static_cast<std::int32_t>(-offset.utcOffsetSeconds / 60);
    setZoneName(info.standardName, offset.abbreviation);
    setZoneName(info.daylightName, offset.abbreviation);
    return info;
  }
  const ZoneOffset& standard = toStandard->after;
  const ZoneOffset& daylight = toDaylight->after;
  info.bias = static_cast<std::int32_t>(-standard.utcOffsetSeconds / 60);
  info.standardBias = 0;
  info.daylightBias = static_cast<std::int32_t>(-(daylight.utcOffsetSeconds - standard.utcOffsetSeconds) / 60);
  setZoneName(info.standardName, standard.abbreviation);
  setZoneName(info.daylightName, daylight.abbreviation);
  info.standardDate = ruleOfTransition(*toStandard);
  info.daylightDate = ruleOfTransition(*toDaylight);
  return info;
}

}  // namespace quorix::platform
