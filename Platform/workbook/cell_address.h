// Cells of a worksheet by number and by name. Rows and columns count from
// 1 (A1 is row 1, column 1) up to the last row and column a workbook file
// can hold: row 1,048,576 and column XFD (16,384). Both are 32-bit, so no
// row of a sheet is out of reach.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorix::platform::workbook {

inline constexpr std::uint32_t kMaxRows = 1'048'576;
inline constexpr std::uint32_t kMaxColumns = 16'384;

struct CellAddress {
  std::uint32_t row = 1;
  std::uint32_t column = 1;
  bool operator==(const CellAddress&) const = default;
};

// A rectangle of cells, first at the top left, last at the bottom right.
struct CellArea {
  CellAddress first;
  CellAddress last;
  bool operator==(const CellArea&) const = default;

  // The area between two corners given in any order.
  static CellArea between(CellAddress a, CellAddress b);
  bool contains(CellAddress cell) const;
  bool overlaps(const CellArea& other) const;
  bool isSingleCell() const { return first == last; }
};

// True when the cell lies on a sheet (row and column from 1 to their maximum).
bool isOnSheet(CellAddress cell);

// The letters of a column: 1 "A", 26 "Z", 27 "AA", 16384 "XFD". Empty for 0.
std::string columnLetters(std::uint32_t column);

// "B5" for row 5, column 2; "A1:E1" for an area of more than one cell.
std::string cellName(CellAddress cell);
std::string areaName(const CellArea& area);

// Reads a cell name: column letters (either case) then the row's digits, as
// "B5" or "xfd1048576". False, with out unchanged, for anything else: an
// empty text, a missing part, blanks, signs, a "$", a row of 0 or with a
// leading 0, or a cell past the last row or column.
bool parseCellName(std::string_view text, CellAddress& out);

}  // namespace quorix::platform::workbook
