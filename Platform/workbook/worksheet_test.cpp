#include "Platform/workbook/worksheet.h"

#include <gtest/gtest.h>

#include "Platform/workbook/column_width.h"
#include "Platform/workbook/workbook.h"

namespace quorix::platform::workbook {
namespace {

class WorksheetTest : public ::testing::Test {
 protected:
  Range rangeOf(const char* first, const char* last) {
    Range r;
    EXPECT_TRUE(sheet().range(first, last, r).ok());
    return r;
  }
  Worksheet& sheet() { return *book_.item(1); }
  std::string textAt(std::uint32_t row, std::uint32_t column) {
    const Cell* cell = sheet().cellAt({row, column});
    const auto* text = cell != nullptr ? std::get_if<std::string>(&cell->value) : nullptr;
    return text != nullptr ? *text : std::string();
  }
  const CellStyle& styleAt(std::uint32_t row, std::uint32_t column) {
    const Cell* cell = sheet().cellAt({row, column});
    return sheet().style(cell != nullptr ? cell->style : 0);
  }
  Workbook book_{1, {}};
};

TEST_F(WorksheetTest, ItemsCountFromTheRangesFirstCellAndReachPastIt) {
  Range anchor = rangeOf("B2", "C3");
  ASSERT_TRUE(anchor.setItem(1, 1, std::string("first")).ok());
  ASSERT_TRUE(anchor.setItem(10, 4, 2.5).ok());  // outside the range
  EXPECT_EQ(textAt(2, 2), "first");
  const Cell* number = sheet().cellAt({11, 5});
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(std::get<double>(number->value), 2.5);
}

TEST_F(WorksheetTest, CellsPastTheSheetAreRefusedAndNothingChanges) {
  Range anchor = rangeOf("A1", "P12");
  struct Case {
    const char* name;
    std::uint32_t row, column;
    WorkbookCode code;
  } cases[] = {
      {"row 0", 0, 1, WorkbookCode::OffSheet},
      {"column 0", 1, 0, WorkbookCode::OffSheet},
      {"last row", kMaxRows, 1, WorkbookCode::Ok},
      {"past the last row", kMaxRows + 1, 1, WorkbookCode::OffSheet},
      {"past the last column", 1, kMaxColumns + 1, WorkbookCode::OffSheet},
      {"far past", 0xFFFFFFFF, 0xFFFFFFFF, WorkbookCode::OffSheet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(anchor.setItem(c.row, c.column, std::string("x")).code, c.code);
  }
  EXPECT_EQ(sheet().rowCount(), kMaxRows);
  Range out;
  EXPECT_EQ(sheet().range("A0", "B2", out).code, WorkbookCode::BadCellName);
  EXPECT_EQ(sheet().range({1, 1}, {kMaxRows + 1, 1}, out).code, WorkbookCode::OffSheet);
  EXPECT_FALSE(out.isValid());
}

TEST_F(WorksheetTest, AMergeKeepsTheFirstValueAndAbsorbsMergedAreasItTouches) {
  Range anchor = rangeOf("A1", "A1");
  for (std::uint32_t r = 1; r <= 6; ++r) {
    for (std::uint32_t c = 1; c <= 3; ++c) ASSERT_TRUE(anchor.setItem(r, c, std::string(1, char('a' + r))).ok());
  }
  rangeOf("B2", "B3").merge();
  rangeOf("B5", "C6").merge();
  EXPECT_EQ(textAt(3, 2), "");
  EXPECT_EQ(textAt(3, 1), "d");  // outside the merge
  rangeOf("B3", "B5").merge();    // touches both: one area over all three
  ASSERT_EQ(sheet().merges().size(), 1u);
  EXPECT_EQ(sheet().merges()[0], (CellArea{{2, 2}, {6, 3}}));
  EXPECT_EQ(textAt(2, 2), "c");
  EXPECT_EQ(textAt(5, 3), "");

  rangeOf("A1", "A1").merge();  // one cell: no merged area
  EXPECT_EQ(sheet().merges().size(), 1u);
  EXPECT_EQ(textAt(1, 1), "b");
}

TEST_F(WorksheetTest, AMergeFindsATallAreaThatStartsFarAboveIt) {
  rangeOf("A1", "A100").merge();
  rangeOf("C50", "C60").merge();
  rangeOf("B200", "B201").merge();
  rangeOf("A100", "B101").merge();  // touches only the bottom of A1:A100
  EXPECT_EQ(sheet().merges(), (std::vector<CellArea>{{{1, 1}, {101, 2}}, {{50, 3}, {60, 3}}, {{200, 2}, {201, 2}}}));
  rangeOf("B101", "C150").merge();  // now reaches C50:C60 through the grown area
  EXPECT_EQ(sheet().merges(), (std::vector<CellArea>{{{1, 1}, {150, 3}}, {{200, 2}, {201, 2}}}));
}

TEST_F(WorksheetTest, StylesApplyToEveryCellOfTheRangeAndAddUp) {
  Range header = rangeOf("A1", "C1");
  ASSERT_TRUE(header.setItem(1, 1, std::string("PC Name")).ok());
  header.setFontBold(true);
  rangeOf("B1", "B2").setFontColor(255);
  rangeOf("C1", "C1").setHorizontalAlignment(HorizontalAlignment::Center);
  rangeOf("C1", "C1").setVerticalAlignment(VerticalAlignment::Center);

  EXPECT_TRUE(styleAt(1, 1).bold);
  EXPECT_FALSE(styleAt(1, 1).fontColor.has_value());
  EXPECT_EQ(styleAt(1, 2), (CellStyle{true, 255u, HorizontalAlignment::General, VerticalAlignment::Bottom}));
  EXPECT_EQ(styleAt(2, 2), (CellStyle{false, 255u, HorizontalAlignment::General, VerticalAlignment::Bottom}));
  EXPECT_EQ(styleAt(1, 3), (CellStyle{true, std::nullopt, HorizontalAlignment::Center, VerticalAlignment::Center}));
  EXPECT_EQ(styleAt(5, 5), CellStyle{});
  rangeOf("A1", "C1").setFontBold(false);
  EXPECT_FALSE(styleAt(1, 3).bold);
}

TEST_F(WorksheetTest, TheLastSelectionAndActivationCount) {
  EXPECT_FALSE(sheet().selection().has_value());
  rangeOf("A1", "E1").select();
  rangeOf("B9", "B4").select();
  EXPECT_EQ(sheet().selection(), (CellArea{{4, 2}, {9, 2}}));

  Workbook three(3, {});
  EXPECT_EQ(three.count(), 3);
  EXPECT_EQ(three.item(2)->name(), "Sheet2");
  EXPECT_EQ(three.item(0), nullptr);
  EXPECT_EQ(three.item(4), nullptr);
  EXPECT_EQ(three.activeIndex(), 1);
  three.item(3)->activate();
  EXPECT_EQ(three.activeIndex(), 3);
}

// Fitting a range's columns: each column as wide as the widest value of
// the range in it (bold and numbers as shown), a merged area one column
// wide counted in its column and one across columns left out; the columns
// outside the range keep their width.
TEST_F(WorksheetTest, FittedColumnsTakeTheWidestValueOfTheRangeInThem) {
  Range anchor = rangeOf("A1", "P12");
  ASSERT_TRUE(anchor.setItem(1, 1, std::string("PC Name")).ok());
  ASSERT_TRUE(anchor.setItem(1, 2, std::string("Installations")).ok());
  ASSERT_TRUE(anchor.setItem(2, 1, std::string("a-rather-long-pc-name")).ok());
  ASSERT_TRUE(anchor.setItem(2, 2, 4294967295.0).ok());
  ASSERT_TRUE(anchor.setItem(3, 3, std::string("spread over C3:D3, counted in neither")).ok());
  ASSERT_TRUE(anchor.setItem(4, 5, std::string("merged down E4:E6")).ok());
  ASSERT_TRUE(anchor.setItem(20, 6, std::string("below the range, not counted at all")).ok());
  rangeOf("B1", "B1").setFontBold(true);
  rangeOf("C3", "D3").merge();
  rangeOf("E4", "E6").merge();
  sheet().setColumnWidth(7, 20);
  rangeOf("A1", "F10").autoFitColumns();

  struct Expect {
    std::uint32_t column;
    double width;
  };
  const Expect expected[] = {
      {1, fittedColumnWidth(textWidthInDigits("a-rather-long-pc-name", false))},
      {2, fittedColumnWidth(textWidthInDigits("Installations", true))},
      {3, kDefaultColumnWidth},
      {4, kDefaultColumnWidth},
      {5, fittedColumnWidth(textWidthInDigits("merged down E4:E6", false))},
      {6, kDefaultColumnWidth},
      {7, 20},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.column);
    ASSERT_TRUE(sheet().columnWidth(e.column).has_value());
    EXPECT_DOUBLE_EQ(*sheet().columnWidth(e.column), e.width);
  }
  EXPECT_FALSE(sheet().columnWidth(8).has_value());
}

}  // namespace
}  // namespace quorix::platform::workbook
