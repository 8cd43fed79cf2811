#include "Platform/workbook/cell_address.h"

#include <gtest/gtest.h>

namespace quorix::platform::workbook {
namespace {

TEST(CellAddress, NamesAndNumbersGoBothWays) {
  struct Case {
    const char* name;
    CellAddress cell;
  } cases[] = {
      {"A1", {1, 1}},         {"B5", {5, 2}},        {"Z9", {9, 26}},
      {"AA10", {10, 27}},     {"AZ1", {1, 52}},      {"BA1", {1, 53}},
      {"ZZ1", {1, 702}},      {"AAA1", {1, 703}},    {"P12", {12, 16}},
      {"XFD1048576", {kMaxRows, kMaxColumns}},       {"A65536", {65536, 1}},
      {"E70000", {70000, 5}},  // past what 16-bit row numbers reach
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cellName(c.cell), c.name);
    CellAddress parsed{0, 0};
    ASSERT_TRUE(parseCellName(c.name, parsed));
    EXPECT_EQ(parsed, c.cell);
  }
}

TEST(CellAddress, LowerCaseLettersRead) {
  CellAddress parsed;
  ASSERT_TRUE(parseCellName("xfd7", parsed));
  EXPECT_EQ(parsed, (CellAddress{7, kMaxColumns}));
}

TEST(CellAddress, MalformedNamesAreRefusedAndLeaveTheOutputAlone) {
  const char* cases[] = {
      "",         "A",          "7",       "A0",         "A01",       "XFE1",      "AAAA1",  "A1048577",
      "A10485760", "A99999999999", " A1",  "A1 ",        "$A$1",      "A-1",       "A+1",    "1A",
      "A1B",      "Ä1",         "A1:B2",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    CellAddress parsed{3, 4};
    EXPECT_FALSE(parseCellName(text, parsed));
    EXPECT_EQ(parsed, (CellAddress{3, 4}));
  }
  CellAddress parsed{3, 4};
  EXPECT_FALSE(parseCellName(std::string_view("A\0" "1", 3), parsed));  // a NUL inside
}

TEST(CellArea, CornersInAnyOrderGiveOneArea) {
  const CellArea area = CellArea::between({9, 3}, {2, 1});
  EXPECT_EQ(area, (CellArea{{2, 1}, {9, 3}}));
  EXPECT_EQ(areaName(area), "A2:C9");
  EXPECT_EQ(areaName(CellArea::between({4, 2}, {4, 2})), "B4");
  EXPECT_TRUE(area.contains({9, 3}));
  EXPECT_FALSE(area.contains({10, 3}));
  EXPECT_TRUE(area.overlaps({{9, 3}, {12, 5}}));
  EXPECT_FALSE(area.overlaps({{10, 1}, {12, 5}}));
}

TEST(CellAddress, OnlyCellsOfASheetAreOnIt) {
  EXPECT_TRUE(isOnSheet({1, 1}));
  EXPECT_TRUE(isOnSheet({kMaxRows, kMaxColumns}));
  EXPECT_FALSE(isOnSheet({0, 1}));
  EXPECT_FALSE(isOnSheet({1, 0}));
  EXPECT_FALSE(isOnSheet({kMaxRows + 1, 1}));
  EXPECT_FALSE(isOnSheet({1, kMaxColumns + 1}));
  EXPECT_EQ(columnLetters(0), "");
}

}  // namespace
}  // namespace quorix::platform::workbook
