// How wide a column of a saved workbook must be to show a text whole.
// Widths are in the unit spreadsheet programs give column widths in: the
// width of one digit of the workbook's default font (11-point Calibri,
// whose digits are 7 pixels wide at 96 pixels per inch), the cell's
// padding left out.
//
// The file holds no font metrics, and the program that opens it may draw
// with another font, so a text is measured by the classes of its
// characters, on the wide side: capitals (and letters beyond ASCII) a third
// wider than a digit, the widest letters (m, w, M, W) nearly two digits,
// every other character one, narrow ones too; bold a little wider. A column
// sized by it shows its text whole, with a little room to spare.
#pragma once

#include <string>
#include <string_view>

namespace quorix::platform::workbook {

// No column is made wider than this: a longer text (a list of many PC
// names) runs on into the empty cells beside it or is read in the cell.
inline constexpr double kMaxFittedColumnWidth = 80.0;
// The width of a column that holds nothing (the programs' own default).
inline constexpr double kDefaultColumnWidth = 8.43;

// The width that shows the UTF-8 text whole on one line, in digit widths,
// not capped. An empty text needs 0.
double textWidthInDigits(std::string_view utf8, bool bold);

// The text a number shows in a cell of the General format: at most eleven
// characters, as spreadsheet programs show it ("512", "3.599999905",
// "1.23457E+11").
std::string generalNumberText(double number);

// The column width that shows every text measured whole: the widest
// text's width plus a margin, at least the default width and at most
// kMaxFittedColumnWidth.
double fittedColumnWidth(double widestText);

}  // namespace quorix::platform::workbook
