// Installs a time zone given as the 172-byte block: the block becomes a POSIX
// rule ("<EST>5<EDT>4,M3.2.0/2:00:00,M11.1.0/2:00:00"), the rule becomes a
// TZif file whose footer carries it, and that file replaces the
// system's /etc/localtime. Changing the system zone needs root; without it
// the install fails and nothing changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/time_layouts.h"

namespace quorix::platform {

// The POSIX TZ rule of the block. Zone names become "<...>" designations of
// letters, digits, "+" and "-" (at least three characters). A block whose
// transition dates are absolute (a year is set) or absent has no daylight
// part.
std::string posixTzRule(const TimeZoneInformation& zone);

// A TZif (version 2) file for the rule: one local time type, the standard
// one, and the rule as the footer that gives every later transition.
std::vector<std::uint8_t> tzifFileForRule(const TimeZoneInformation& zone);

enum class ZoneInstallCode {
  Ok,
  NotPermitted,
  Invalid,  // a bias, or an offset it makes, passes a day: nothing is written
  Failed,
};

inline constexpr const char* kSystemZoneFile = "/etc/localtime";

// Replaces zoneFile atomically with the block's TZif file and makes this
// process read its zone again. The system's own file is never replaced while
// the path roots are redirected for tests.
ZoneInstallCode installTimeZone(const TimeZoneInformation& zone, const std::string& zoneFile = kSystemZoneFile);

}  // namespace quorix::platform
