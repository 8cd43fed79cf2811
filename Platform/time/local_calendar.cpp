#include "Platform/time/local_calendar.h"

#include <absl/time/time.h>

#include "Platform/time/civil_days.h"

namespace quorix::platform {

bool toLocalCalendar(std::time_t seconds, std::tm& out) {
  std::tm fields{};
  if (::localtime_r(&seconds, &fields) == nullptr) return false;
  out = fields;
  return true;
}

std::optional<std::time_t> fromLocalCalendar(const std::tm& fields) {
  std::tm copy = fields;
  // mktime leaves tm_wday alone when it fails; -1 is also a valid result.
  copy.tm_wday = -1;
  const std::time_t result = ::mktime(&copy);
  if (copy.tm_wday == -1) return std::nullopt;
  return result;
}

std::string ctimeText(std::time_t seconds) {
  char text[64] = {};
  if (!::ctime_r(&seconds, text)) return "\n";
  return text;
}

namespace {

constexpr std::time_t kSecondsPerDay = 86400;

class ProcessZone final : public CalendarZone {
 public:
  long utcOffsetAt(std::time_t instant) const override {
    std::tm fields{};
    if (::localtime_r(&instant, &fields) == nullptr) return 0;
    return fields.tm_gmtoff;
  }
};

class NamedZone final : public CalendarZone {
 public:
  explicit NamedZone(absl::TimeZone zone) : zone_(zone) {}
  long utcOffsetAt(std::time_t instant) const override { return zone_.At(absl::FromTimeT(instant)).offset; }

 private:
  absl::TimeZone zone_;
};

class FixedZone final : public CalendarZone {
 public:
  explicit FixedZone(long offset) : offset_(offset) {}
  long utcOffsetAt(std::time_t) const override { return offset_; }

 private:
  long offset_;
};

// The fields as if they were UTC, normalised: seconds since 1970.
std::time_t civilSeconds(const std::tm& fields) {
  // Months out of range carry into years first, as mktime does.
  std::int64_t month = fields.tm_mon;
  std::int64_t year = std::int64_t{fields.tm_year} + 1900 + (month >= 0 ? month / 12 : (month - 11) / 12);
  month = ((month % 12) + 12) % 12;
  const std::int64_t days = daysFromCivil(CivilDate{static_cast<int>(year), static_cast<int>(month) + 1, 1}) +
                            fields.tm_mday - 1;
  return static_cast<std::time_t>(days * kSecondsPerDay + std::int64_t{fields.tm_hour} * 3600 +
                                  std::int64_t{fields.tm_min} * 60 + fields.tm_sec);
}

}  // namespace

const CalendarZone& processZone() {
  static const ProcessZone zone;
  return zone;
}

std::shared_ptr<const CalendarZone> namedZone(const std::string& name) {
  absl::TimeZone zone;
  if (name.empty() || !absl::LoadTimeZone(name, &zone)) return nullptr;
  return std::make_shared<NamedZone>(zone);
}

std::shared_ptr<const CalendarZone> fixedOffsetZone(long offsetSeconds) {
  return std::make_shared<FixedZone>(offsetSeconds);
}

std::tm toLocalCalendar(std::time_t seconds, const CalendarZone& zone) {
  const long offset = zone.utcOffsetAt(seconds);
  const std::int64_t local = std::int64_t{seconds} + offset;
  std::int64_t days = local / kSecondsPerDay;
  std::int64_t rest = local % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  const CivilDate date = civilFromDays(days);
  std::tm fields{};
  fields.tm_year = date.year - 1900;
  fields.tm_mon = date.month - 1;
  fields.tm_mday = date.day;
  fields.tm_hour = static_cast<int>(rest / 3600);
  fields.tm_min = static_cast<int>(rest / 60 % 60);
  fields.tm_sec = static_cast<int>(rest % 60);
  fields.tm_wday = weekdayFromDays(days);
  fields.tm_yday = static_cast<int>(days - daysFromCivil(CivilDate{date.year, 1, 1}));
  fields.tm_isdst = 0;
  fields.tm_gmtoff = offset;
  return fields;
}

std::time_t fromLocalCalendar(const std::tm& fields, const CalendarZone& zone, RepeatedTime repeated) {
  const std::time_t civil = civilSeconds(fields);
  // The offsets in effect a day before and a day after: the instant lies
  // within a day of the civil value read as UTC, and at most one change
  // falls between them.
  const long before = zone.utcOffsetAt(civil - kSecondsPerDay);
  const long after = zone.utcOffsetAt(civil + kSecondsPerDay);
  const std::time_t withBefore = civil - before;
  const std::time_t withAfter = civil - after;
  const bool beforeHolds = zone.utcOffsetAt(withBefore) == before;
  const bool afterHolds = zone.utcOffsetAt(withAfter) == after;
  if (beforeHolds && afterHolds) {
    const std::time_t first = withBefore < withAfter ? withBefore : withAfter;
    const std::time_t last = withBefore < withAfter ? withAfter : withBefore;
    return repeated == RepeatedTime::earliest ? first : last;
  }
  if (beforeHolds) return withBefore;
  if (afterHolds) return withAfter;
  // Skipped: read with the offset before the change, the instant lands
  // behind the gap by as much as the local time lay inside it.
  return withBefore;
}

}  // namespace quorix::platform
