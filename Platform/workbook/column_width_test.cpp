#include "Platform/workbook/column_width.h"

#include <gtest/gtest.h>

namespace quorix::platform::workbook {
namespace {

// Texts against the width they need, in digits of 11-point Calibri as a
// spreadsheet program draws them at 96 pixels per inch (7 pixels a digit):
// the estimate is never narrower than the drawn text, nor much wider.
TEST(ColumnWidth, ATextNeedsAtLeastItsDrawnWidthAndNotMuchMore) {
  struct Case {
    const char* name;
    const char* text;
    bool bold;
    double drawn;  // the text's width as drawn, in digits
  };
  const Case cases[] = {
      {"empty", "", false, 0},
      {"digits", "1234567890", false, 10},
      {"heading", "Installations", true, 10.3},
      {"class", "Hard Drive(Total)", false, 13.8},
      {"capitals", "WINDOWS MEMORY", false, 16.9},
      {"narrow", "illicit filelist", false, 9.4},
      {"accented", "Caf\xC3\xA9 B\xC3\xBCro", false, 7.9},
      {"processor", "Intel(R) Core(TM) i7-8565U CPU @ 1.80GHz", false, 34.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double width = textWidthInDigits(c.text, c.bold);
    EXPECT_GE(width, c.drawn);
    EXPECT_LE(width, c.drawn * 1.8 + 1);
  }
}

TEST(ColumnWidth, NumbersShowAsTheGeneralFormatShowsThem) {
  struct Case {
    double number;
    const char* shown;
  };
  const Case cases[] = {{512, "512"},
                        {-1, "-1"},
                        {4294967295.0, "4294967295"},
                        {3.599999904632568, "3.599999905"},
                        {7936.5, "7936.5"},
                        {123456789012.0, "1.23457E+11"},
                        {0.000012345678901, "1.23457E-05"}};
  for (const Case& c : cases) EXPECT_EQ(generalNumberText(c.number), c.shown) << c.number;
}

TEST(ColumnWidth, AColumnIsNeverNarrowerThanTheDefaultNorWiderThanTheCap) {
  EXPECT_DOUBLE_EQ(fittedColumnWidth(0), kDefaultColumnWidth);
  EXPECT_DOUBLE_EQ(fittedColumnWidth(12), 13);
  EXPECT_DOUBLE_EQ(fittedColumnWidth(5000), kMaxFittedColumnWidth);
}

}  // namespace
}  // namespace quorix::platform::workbook
