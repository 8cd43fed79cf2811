#include "Client/Quorix/widgets/grid_columns.h"

#include <gtest/gtest.h>

#include <numeric>

namespace quorix::widgets {
namespace {

// The reminder list: every column with room gives, in proportion.
constexpr ColumnFitRule kShared{};
// The note list: only the last of its four columns gives, to the others in order.
constexpr ColumnFitRule kLastGives{3, true};

TEST(GridColumns, WidthMovesFromColumnsWithRoomToColumnsThatCut) {
  const std::vector<int> notes{1950, 1050, 1950, 1065};
  struct Case {
    const char* name;
    ColumnFitRule rule;
    std::vector<int> widths;
    std::vector<int> needed;
    std::vector<int> fitted;
  } cases[] = {
      {"everything fits", kShared, {80, 130, 60, 50, 82}, {70, 120, 50, 40, 60}, {80, 130, 60, 50, 82}},
      {"one cut, room in two", kShared, {80, 130, 60, 50, 82}, {70, 160, 50, 40, 60}, {74, 160, 54, 44, 70}},
      {"room for part of the shortfall", kShared, {100, 100, 100}, {150, 190, 80}, {108, 112, 80}},
      {"the spare width shared unevenly", kShared, {50, 50, 100}, {60, 48, 60}, {60, 49, 91}},
      {"nothing has room", kShared, {50, 50}, {60, 70}, {50, 50}},
      {"lists of different lengths", kShared, {50, 50}, {60}, {50, 50}},
      {"empty", kShared, {}, {}, {}},
      {"last gives: everything fits", kLastGives, notes, {1000, 900, 1900, 800}, notes},
      {"last gives: the date takes what the priority spares", kLastGives, notes, {1000, 900, 2100, 800},
       {1950, 1050, 2100, 915}},
      {"last gives: the last column keeps its own text", kLastGives, notes, {1000, 900, 2400, 800},
       {1950, 1050, 2215, 800}},
      {"last gives: the last column has nothing to spare", kLastGives, notes, {1000, 900, 2400, 1200}, notes},
      {"last gives: columns are served in order", kLastGives, notes, {2100, 1200, 1950, 800},
       {2100, 1165, 1950, 800}},
      {"last gives: a count that does not match", kLastGives, notes, {1, 2}, notes},
  };
  for (const Case& c : cases) {
    const std::vector<int> fitted = FitColumnWidths(c.widths, c.needed, c.rule);
    EXPECT_EQ(fitted, c.fitted) << c.name;
    EXPECT_EQ(std::accumulate(fitted.begin(), fitted.end(), 0), std::accumulate(c.widths.begin(), c.widths.end(), 0))
        << c.name;
  }
}

}  // namespace
}  // namespace quorix::widgets
