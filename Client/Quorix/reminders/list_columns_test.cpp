#include "Client/Quorix/reminders/list_columns.h"

#include <gtest/gtest.h>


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

}  // namespace
}  // namespace quorix::reminders
