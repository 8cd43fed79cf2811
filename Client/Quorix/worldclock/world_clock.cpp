#include "Client/Quorix/worldclock/world_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Client/Quorix/worldclock/world_clock_tables.h"

namespace quorix::client {
namespace {

constexpr const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct CivilTime {
  long long year;
  int month, day, hour, minute, second, weekday;
};

// The calendar fields of a count of seconds since 1970 in UTC, by pure
// arithmetic (days to a proleptic Gregorian date).
CivilTime civilOf(std::time_t moment) {
  long long days = static_cast<long long>(moment) / 86'400;
  long long rest = static_cast<long long>(moment) % 86'400;
  if (rest < 0) {
    rest += 86'400;
    --days;
  }
  CivilTime c{};
  c.hour = static_cast<int>(rest / 3600);
  c.minute = static_cast<int>(rest / 60 % 60);
  c.second = static_cast<int>(rest % 60);
  c.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1 Jan 1970 was a Thursday
  const long long z = days + 719'468;
  const long long era = (z >= 0 ? z : z - 146'096) / 146'097;
  const long long doe = z - era * 146'097;
  const long long yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  c.year = yoe + era * 400 + (c.month <= 2 ? 1 : 0);
  return c;
}

std::time_t movedBy(std::time_t utc, float offsetHours) {
  // Whole minutes, as a fractional offset such as +5.5 needs.
  return utc + static_cast<std::time_t>(static_cast<int>(offsetHours * 60.0f)) * 60;
}

}  // namespace

std::string WorldClockLine::text() const {
  return holidays.empty() ? time + "\n" : time + ", " + holidays + "(Holiday)" + "\n";
}

std::vector<int> ChosenCityRows(const Profile* profile) {
  if (profile == nullptr || !profile->KeyExists(kKeyTimeZones)) {
    return {std::begin(kDefaultCityRows), std::end(kDefaultCityRows)};
  }
  const std::vector<std::string> names = profile->KeyValueNames(kKeyTimeZones);
  const std::set<std::string> chosen(names.begin(), names.end());
  std::vector<int> rows;
  const auto table = timeZoneTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (chosen.count(table[i].city) != 0) rows.push_back(static_cast<int>(i));
  }
  return rows;
}

std::string CityLabel(std::string_view city) {
  std::string label(city);
  if (label.size() < 15) label.append(15 - label.size(), ' ');
  return label + " : ";
}

std::string FormatClockTime(std::time_t moment, bool show24Hour) {
  const CivilTime c = civilOf(moment);
  char text[96];
  if (show24Hour) {
    std::snprintf(text, sizeof text, "%s, %s %02d, %lld,  %02d:%02d:%02d", kWeekdays[c.weekday],
                  kMonths[c.month - 1], c.day, c.year, c.hour, c.minute, c.second);
  } else {
    const int hour12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
    std::snprintf(text, sizeof text, "%s, %s %02d, %lld,  %02d:%02d:%02d %s", kWeekdays[c.weekday],
                  kMonths[c.month - 1], c.day, c.year, hour12, c.minute, c.second, c.hour < 12 ? "AM" : "PM");
  }
  return text;
}

bool IsHoliday(int day, int month, std::string_view country, std::string& names) {
  names.clear();
  bool holiday = false;
  for (const CountryHolidays& list : holidayTable()) {
    if (country != list.country) continue;
    for (const HolidayEntry& entry : list.holidays) {
      if (entry.day != day || entry.month != month) continue;
      if (!names.empty()) names += ", ";
      names += entry.name;
      holiday = true;
    }
  }
  return holiday;
}

std::vector<WorldClockLine> BuildWorldClockLines(std::time_t utcNow, const std::vector<int>& rows,
                                                 const WorldClockOptions& options) {
  std::vector<WorldClockLine> lines;
  const auto table = timeZoneTable();
  for (int row : rows) {
    if (row < 0 || static_cast<std::size_t>(row) >= table.size()) continue;
    const TimeZoneEntry& city = table[static_cast<std::size_t>(row)];
    const std::time_t there = movedBy(utcNow, city.offsetHours);
    WorldClockLine line;
    line.label = CityLabel(city.city);
    line.time = FormatClockTime(there, options.show24Hour);
    if (options.showHolidays) {
      const CivilTime c = civilOf(there);
      line.colour = IsHoliday(c.day, c.month, city.country, line.holidays) ? LineColour::Red : LineColour::Black;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string CityListText(int row) {
  const auto table = timeZoneTable();
  if (row < 0 || static_cast<std::size_t>(row) >= table.size()) return {};
  const TimeZoneEntry& city = table[static_cast<std::size_t>(row)];
  char text[128];
  std::snprintf(text, sizeof text, "%s (%s)...GMT %+0.1f", city.city, city.country,
                static_cast<double>(city.offsetHours));
  return text;
}

}  // namespace quorix::client
