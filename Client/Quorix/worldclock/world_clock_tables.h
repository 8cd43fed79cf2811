// The world clock's built-in tables: 167 cities in alphabetical order (a
// city's row number is its index; its name is also its value name in the
// TimeZones key), each with its offset from GMT in hours and its country;
// and the fixed holidays of 29 countries, looked up by the exact country
// name. Movable feasts stand at one year's dates.
#pragma once

#include <cstdint>
#include <span>

namespace quorix::client {

struct TimeZoneEntry {
  const char* city;
  float offsetHours;
  const char* country;
};

struct HolidayEntry {
  std::uint8_t day;
  std::uint8_t month;  // 1 to 12
  const char* name;
};

struct CountryHolidays {
  const char* country;
  std::span<const HolidayEntry> holidays;
};

std::span<const TimeZoneEntry> timeZoneTable();
std::span<const CountryHolidays> holidayTable();

}  // namespace quorix::client
