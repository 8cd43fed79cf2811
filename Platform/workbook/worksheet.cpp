#include "Platform/workbook/worksheet.h"

#include <algorithm>

#include "Platform/workbook/workbook.h"

namespace quorix::platform::workbook {

WorkbookStatus Range::setItem(std::uint32_t row, std::uint32_t column, CellValue value) {
  const std::uint64_t r = std::uint64_t{area_.first.row} + row - 1;
  const std::uint64_t c = std::uint64_t{area_.first.column} + column - 1;
  if (row == 0 || column == 0 || r > kMaxRows || c > kMaxColumns) return {WorkbookCode::OffSheet};
  sheet_->cellFor({static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)}).value = std::move(value);
  return {};
}

void Range::select() { sheet_->selection_ = area_; }

void Range::merge() {
  if (area_.isSingleCell()) return;
  std::vector<CellArea>& merges = sheet_->merges_;
  // Grows the area over every merged area it touches until none is left
  // half inside: merged areas never overlap.
  CellArea merged = area_;
  for (bool grew = true; grew;) {
    grew = false;
    for (auto it = merges.begin(); it != merges.end();) {
      if (!it->overlaps(merged)) {
        ++it;
        continue;
      }
      merged = CellArea::between({std::min(merged.first.row, it->first.row), std::min(merged.first.column, it->first.column)},
                                 {std::max(merged.last.row, it->last.row), std::max(merged.last.column, it->last.column)});
      it = merges.erase(it);
      grew = true;
    }
  }
  for (std::uint32_t r = merged.first.row; r <= merged.last.row && r <= sheet_->rowCount(); ++r) {
    std::vector<Cell>& cells = sheet_->rows_[r - 1];
    for (std::uint32_t c = merged.first.column; c <= merged.last.column && c <= cells.size(); ++c) {
      if (r != merged.first.row || c != merged.first.column) cells[c - 1].value = std::monostate{};
    }
  }
  merges.push_back(merged);
}

template <class Change>
void Range::restyle(Change change) {
  for (std::uint32_t r = area_.first.row; r <= area_.last.row; ++r) {
    for (std::uint32_t c = area_.first.column; c <= area_.last.column; ++c) {
      Cell& cell = sheet_->cellFor({r, c});
      CellStyle style = sheet_->styles_[cell.style];
      change(style);
      cell.style = sheet_->styleIndex(style);
    }
  }
}

void Range::setHorizontalAlignment(HorizontalAlignment alignment) {
  restyle([&](CellStyle& s) { s.horizontal = alignment; });
}
void Range::setVerticalAlignment(VerticalAlignment alignment) {
  restyle([&](CellStyle& s) { s.vertical = alignment; });
}
void Range::setFontBold(bool bold) {
  restyle([&](CellStyle& s) { s.bold = bold; });
}
void Range::setFontColor(std::uint32_t colorref) {
  restyle([&](CellStyle& s) { s.fontColor = colorref & 0xFFFFFFu; });
}

Worksheet::Worksheet(Workbook& book, std::string name) : book_(book), name_(std::move(name)) {}

WorkbookStatus Worksheet::range(CellAddress first, CellAddress last, Range& out) {
  if (!isOnSheet(first) || !isOnSheet(last)) return {WorkbookCode::OffSheet};
  out = Range(this, CellArea::between(first, last));
  return {};
}

WorkbookStatus Worksheet::range(std::string_view first, std::string_view last, Range& out) {
  CellAddress a, b;
  if (!parseCellName(first, a) || !parseCellName(last, b)) return {WorkbookCode::BadCellName};
  return range(a, b, out);
}

void Worksheet::activate() { book_.activate(*this); }

WorkbookStatus Worksheet::saveAs(const std::string& path) { return book_.saveAs(path); }

const Cell* Worksheet::cellAt(CellAddress cell) const {
  if (cell.row == 0 || cell.column == 0 || cell.row > rows_.size()) return nullptr;
  const std::vector<Cell>& cells = rows_[cell.row - 1];
  return cell.column <= cells.size() ? &cells[cell.column - 1] : nullptr;
}

const std::vector<Cell>& Worksheet::row(std::uint32_t row) const {
  static const std::vector<Cell> kNone;
  return row >= 1 && row <= rows_.size() ? rows_[row - 1] : kNone;
}

Cell& Worksheet::cellFor(CellAddress cell) {
  if (rows_.size() < cell.row) rows_.resize(cell.row);
  std::vector<Cell>& cells = rows_[cell.row - 1];
  if (cells.size() < cell.column) cells.resize(cell.column);
  return cells[cell.column - 1];
}

std::uint32_t Worksheet::styleIndex(const CellStyle& style) {
  const auto found = std::find(styles_.begin(), styles_.end(), style);
  if (found != styles_.end()) return static_cast<std::uint32_t>(found - styles_.begin());
  styles_.push_back(style);
  return static_cast<std::uint32_t>(styles_.size() - 1);
}

}  // namespace quorix::platform::workbook
