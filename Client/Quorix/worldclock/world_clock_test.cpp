#include "Client/Quorix/worldclock/world_clock.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Client/Quorix/worldclock/world_clock_tables.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

int rowOf(const char* city) {
  const auto table = timeZoneTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (std::strcmp(table[i].city, city) == 0) return static_cast<int>(i);
  }
  return -1;
}

constexpr std::time_t kBoxingDay = 1735171200;   // 2024-12-26 00:00:00 UTC
constexpr std::time_t kNewYearsEve = 1735675200; // 2024-12-31 20:00:00 UTC
constexpr std::time_t kHalfPast = 1710030600;    // 2024-03-10 00:30:00 UTC
constexpr std::time_t kLeapNoon = 1709208000;    // 2024-02-29 12:00:00 UTC

struct ClockCase {
  const char* name;
  std::time_t utc;
  const char* city;
  bool show24Hour;
  bool showHolidays;
  const char* label;
  const char* text;
  LineColour colour;
};

const ClockCase kClocks[] = {
    {"SydneyBoxingDayBothHolidays", kBoxingDay, "Sydney", false, true, "Sydney          : ",
     "Thursday, Dec 26, 2024,  10:00:00 AM, Boxing Day (Not SA), Proclamation Day (SA)(Holiday)\n", LineColour::Red},
    {"NewDelhiHalfHour", kBoxingDay, "New Delhi", true, true, "New Delhi       : ",
     "Thursday, Dec 26, 2024,  05:30:00\n", LineColour::Black},
    {"TehranHalfHour", kBoxingDay, "Tehran", true, true, "Tehran          : ",
     "Thursday, Dec 26, 2024,  03:30:00\n", LineColour::Black},
    {"KabulFourAndAHalf", kHalfPast, "Kabul", true, true, "Kabul           : ",
     "Sunday, Mar 10, 2024,  05:00:00\n", LineColour::Black},
    {"YaggonSixAndAHalf", kHalfPast, "Yaggon", false, true, "Yaggon          : ",
     "Sunday, Mar 10, 2024,  07:00:00 AM\n", LineColour::Black},
    {"AucklandAcrossTheDateLine", kNewYearsEve, "Auckland", true, true, "Auckland        : ",
     "Wednesday, Jan 01, 2025,  08:00:00, New Year's Day(Holiday)\n", LineColour::Red},
    {"HonoluluStillTheDayBefore", kNewYearsEve, "Honolulu", true, true, "Honolulu        : ",
     "Tuesday, Dec 31, 2024,  10:00:00\n", LineColour::Black},
    {"BuenosAiresBankHolidayBeforeMidnight", kNewYearsEve, "Buenos Aires", true, true, "Buenos Aires    : ",
     "Tuesday, Dec 31, 2024,  17:00:00, Bank Holiday(Holiday)\n", LineColour::Red},
    {"LondonHalfPastMidnight12Hour", kHalfPast, "London", false, true, "London          : ",
     "Sunday, Mar 10, 2024,  12:30:00 AM\n", LineColour::Black},
    {"LondonNoon12Hour", kLeapNoon, "London", false, true, "London          : ",
     "Thursday, Feb 29, 2024,  12:00:00 PM\n", LineColour::Black},
    {"LosAngelesBehindUtc", kHalfPast, "Los Angeles", true, true, "Los Angeles     : ",
     "Saturday, Mar 09, 2024,  16:30:00\n", LineColour::Black},
    {"LuxembourgCityFifteenCharacters", kBoxingDay, "Luxembourg City", true, true, "Luxembourg City : ",
     "Thursday, Dec 26, 2024,  01:00:00\n", LineColour::Black},
    {"HolidaysOffNoColourNoNames", kBoxingDay, "Sydney", true, false, "Sydney          : ",
     "Thursday, Dec 26, 2024,  10:00:00\n", LineColour::None},
    {"CountryWithoutListNeverRed", kBoxingDay, "Dublin", true, true, "Dublin          : ",
     "Thursday, Dec 26, 2024,  00:00:00\n", LineColour::Black},
};

class WorldClockAt : public ::testing::TestWithParam<ClockCase> {};

TEST_P(WorldClockAt, ShowsTheCityTimeFromUtc) {
  const ClockCase& c = GetParam();
  const int row = rowOf(c.city);
  ASSERT_GE(row, 0);
  const auto lines = BuildWorldClockLines(c.utc, {row}, {c.show24Hour, c.showHolidays});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].label, c.label);
  EXPECT_EQ(lines[0].text(), c.text);
  EXPECT_EQ(lines[0].colour, c.colour);
}

INSTANTIATE_TEST_SUITE_P(Instants, WorldClockAt, ::testing::ValuesIn(kClocks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorldClockTables, HoldEveryCityAndCountryList) {
  EXPECT_EQ(timeZoneTable().size(), 167u);
  EXPECT_EQ(holidayTable().size(), 29u);
  EXPECT_STREQ(timeZoneTable()[57].city, "Frankfurt");
  EXPECT_STREQ(timeZoneTable()[110].city, "New Delhi");
  EXPECT_STREQ(timeZoneTable()[112].city, "New York");
  EXPECT_STREQ(timeZoneTable()[152].city, "Tokyo");
  EXPECT_STREQ(timeZoneTable()[166].city, "Zurich");
  std::size_t entries = 0;
  for (const auto& list : holidayTable()) entries += list.holidays.size();
  EXPECT_EQ(entries, 332u);
}

TEST(IsHoliday, MatchesTheExactCountryName) {
  std::string names = "stale";
  EXPECT_TRUE(IsHoliday(26, 12, "Australia", names));
  EXPECT_EQ(names, "Boxing Day (Not SA), Proclamation Day (SA)");
  EXPECT_FALSE(IsHoliday(26, 12, "australia", names));
  EXPECT_EQ(names, "");
  EXPECT_FALSE(IsHoliday(25, 12, "Ireland", names));
}

TEST(CityListText, NamesCityCountryAndOffset) {
  EXPECT_EQ(CityListText(57), "Frankfurt (Germany)...GMT +1.0");
  EXPECT_EQ(CityListText(rowOf("New Delhi")), "New Delhi (India)...GMT +5.5");
  EXPECT_EQ(CityListText(rowOf("Honolulu")), "Honolulu (USA)...GMT -10.0");
  EXPECT_EQ(CityListText(rowOf("London")), "London (UK)...GMT +0.0");
}

class ChosenCities : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(store_.open(folder_ / "user.settings"), settings::SettingsResult::Ok); }
  ::quorix::testing::TempFolder folder_;
  settings::SettingsStore store_;
  Profile profile_{&store_};
};

TEST_F(ChosenCities, DefaultWithoutTheKeyNoneWithAnEmptyKeyTableOrderOtherwise) {
  EXPECT_EQ(ChosenCityRows(&profile_), (std::vector<int>{57, 110, 112, 152}));
  EXPECT_EQ(ChosenCityRows(nullptr), (std::vector<int>{57, 110, 112, 152}));
  ASSERT_TRUE(profile_.ReplaceKeyValues(kKeyTimeZones, {}));
  EXPECT_TRUE(ChosenCityRows(&profile_).empty());
  ASSERT_TRUE(profile_.ReplaceKeyValues(kKeyTimeZones, {"Zurich", "Aberdeen", "Nowhere", "Xi'an"}));
  EXPECT_EQ(ChosenCityRows(&profile_), (std::vector<int>{0, 163, 166}));
}

}  // namespace
}  // namespace quorix::client
