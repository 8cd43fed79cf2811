// The world clock: the date and time now in each chosen city, with the
// public holidays of its country on that date.
//
// A city's time is the UTC time now moved by the city's fixed offset; no
// daylight-saving rule applies, and nothing depends on this PC's own zone.
// Its date, and so its holidays, are those of that moved time.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::client {

class Profile;

// Rows shown when the TimeZones key does not exist: Frankfurt, New Delhi,
// New York and Tokyo.
inline constexpr int kDefaultCityRows[] = {57, 110, 112, 152};
inline constexpr const char* kWorldClockHeading = "Time anywhere\n";

struct WorldClockOptions {
  bool show24Hour = false;
  bool showHolidays = true;
};

enum class LineColour { None, Black, Red };

struct WorldClockLine {
  std::string label;     // the city padded to 15 characters, then " : "
  std::string time;      // "%A, %b %d, %Y,  %H:%M:%S" (or %I:%M:%S %p)
  std::string holidays;  // the holiday names joined by ", "; empty without one
  LineColour colour = LineColour::None;
  // What follows the bold label: the time, then ", <names>(Holiday)" on a
  // holiday, then a line break.
  std::string text() const;
};

// The chosen rows in table order: the cities that have a value in the
// TimeZones key, or the default rows when the key does not exist (an empty
// key chooses none). No profile: the defaults.
std::vector<int> ChosenCityRows(const Profile* profile);

// One line per chosen row, in table order; rows outside the table are passed over.
std::vector<WorldClockLine> BuildWorldClockLines(std::time_t utcNow, const std::vector<int>& rows,
                                                 const WorldClockOptions& options);

// The holidays of country on day/month: true with their names joined by
// ", " in list order; false (names empty) for a country without a list.
bool IsHoliday(int day, int month, std::string_view country, std::string& names);

// The label of a city: padded with blanks to 15 characters, then " : ".
std::string CityLabel(std::string_view city);
// A moment as the world clock prints it (English names, whatever the locale).
std::string FormatClockTime(std::time_t moment, bool show24Hour);
// One row of the Time Sync page's city list: "Frankfurt (Germany)...GMT +1.0".
std::string CityListText(int row);

}  // namespace quorix::client
