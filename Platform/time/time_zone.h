// The 172-byte time-zone block built from the tz database. The zone's
// transitions in a given year are found by probing the zone's UTC offset;
// each one becomes a "day-of-week occurrence" rule (the Nth, or last, such
// weekday of the month at the local time just before the change), which is
// how the block describes recurring daylight time.
//
// The larger of the two offsets of the year counts as daylight time, the
// smaller as standard time, whatever flag the database gives them, so zones
// whose database marks winter as the "daylight" period come out as peers
// expect. A year without exactly one change in each direction has no
// daylight time: both dates stay zero.
#pragma once

#include <ctime>
#include <string>

#include "Common/time_layouts.h"

namespace quorix::platform {

struct ZoneOffset {
  long utcOffsetSeconds = 0;  // local = UTC + offset
  std::string abbreviation;
};

// Tells the zone's offset at an instant; the real one asks the C library
// about the process's local zone (TZ, else /etc/localtime).
class ZoneProbe {
 public:
  virtual ~ZoneProbe() = default;
  virtual ZoneOffset at(std::time_t instant) const = 0;
};

class LocalZoneProbe final : public ZoneProbe {
 public:
  LocalZoneProbe();  // reads TZ afresh (tzset)
  ZoneOffset at(std::time_t instant) const override;
};

TimeZoneInformation buildTimeZoneInformation(int year, const ZoneProbe& zone);

// The rule form of a local date: occurrence 1 to 4 of its weekday, 5 when it
// is the last such weekday of the month.
SystemTime occurrenceRule(const std::tm& localBeforeChange);

}  // namespace quorix::platform
