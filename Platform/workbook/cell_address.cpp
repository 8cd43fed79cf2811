#include "Platform/workbook/cell_address.h"

#include <algorithm>

namespace quorix::platform::workbook {

CellArea CellArea::between(CellAddress a, CellAddress b) {
  return {{std::min(a.row, b.row), std::min(a.column, b.column)}, {std::max(a.row, b.row), std::max(a.column, b.column)}};
}

bool CellArea::contains(CellAddress cell) const {
  return cell.row >= first.row && cell.row <= last.row && cell.column >= first.column && cell.column <= last.column;
}

bool CellArea::overlaps(const CellArea& other) const {
  return first.row <= other.last.row && other.first.row <= last.row && first.column <= other.last.column &&
         other.first.column <= last.column;
}

bool isOnSheet(CellAddress cell) {
  return cell.row >= 1 && cell.row <= kMaxRows && cell.column >= 1 && cell.column <= kMaxColumns;
}

std::string columnLetters(std::uint32_t column) {
  std::string letters;
  while (column > 0) {
    const std::uint32_t digit = (column - 1) % 26;
    letters.insert(letters.begin(), static_cast<char>('A' + digit));
    column = (column - 1) / 26;
  }
  return letters;
}

std::string cellName(CellAddress cell) { return columnLetters(cell.column) + std::to_string(cell.row); }

std::string areaName(const CellArea& area) {
  return area.isSingleCell() ? cellName(area.first) : cellName(area.first) + ":" + cellName(area.last);
}

bool parseCellName(std::string_view text, CellAddress& out) {
  std::size_t i = 0;
  std::uint64_t column = 0;
  // At most three letters: XFD is the last column.
  for (; i < text.size() && i < 4; ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    column = column * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
  }
  if (i == 0 || i > 3) return false;
  const std::size_t digitsFrom = i;
  std::uint64_t row = 0;
  // At most seven digits: 1048576 is the last row.
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9' || i - digitsFrom >= 7) return false;
    row = row * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (i == digitsFrom || text[digitsFrom] == '0') return false;
  if (row > kMaxRows || column > kMaxColumns) return false;
  out = {static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column)};
  return true;
}

}  // namespace quorix::platform::workbook
