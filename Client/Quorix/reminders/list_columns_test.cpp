#include "Client/Quorix/reminders/list_columns.h"

#include <gtest/gtest.h>

#include <numeric>

namespace quorix::reminders {
namespace {

TEST(ReminderListColumns, ShareTheGridsWidthInTwips) {
  struct Case {
    const char* name;
    int pixels;
    double twipsPerPixel;
    std::array<long, 5> twips;
  } cases[] = {
      {"400 pixels at 96 per inch", 400, 15.0, {1200, 1950, 900, 750, 1230}},
      {"401 pixels: the rest goes to the recurrence", 401, 15.0, {1200, 1950, 900, 750, 1245}},
      {"no width", 0, 15.0, {0, 0, 0, 0, 30}},
      {"120 per inch", 400, 12.0, {960, 1560, 720, 600, 984}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReminderColumnTwips(c.pixels, c.twipsPerPixel), c.twips) << c.name;
}

TEST(ReminderListColumns, WidthMovesFromColumnsWithRoomToColumnsThatCut) {
  struct Case {
    const char* name;
    std::vector<int> widths;
    std::vector<int> needed;
    std::vector<int> fitted;
  } cases[] = {
      {"everything fits", {80, 130, 60, 50, 82}, {70, 120, 50, 40, 60}, {80, 130, 60, 50, 82}},
      {"one cut, room in two", {80, 130, 60, 50, 82}, {70, 160, 50, 40, 60}, {74, 160, 54, 44, 70}},
      {"room for part of the shortfall", {100, 100, 100}, {150, 190, 80}, {108, 112, 80}},
      {"the spare width shared unevenly", {50, 50, 100}, {60, 48, 60}, {60, 49, 91}},
      {"nothing has room", {50, 50}, {60, 70}, {50, 50}},
      {"lists of different lengths", {50, 50}, {60}, {50, 50}},
      {"empty", {}, {}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<int> fitted = FitColumnWidths(c.widths, c.needed);
    EXPECT_EQ(fitted, c.fitted) << c.name;
    EXPECT_EQ(std::accumulate(fitted.begin(), fitted.end(), 0), std::accumulate(c.widths.begin(), c.widths.end(), 0))
        << c.name;
  }
}

}  // namespace
}  // namespace quorix::reminders
