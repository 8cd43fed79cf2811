#include "Platform/workbook/worksheet.h"

#include <algorithm>

#include "Platform/workbook/column_width.h"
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
  auto& merges = sheet_->merges_;
  // Grows the area over every merged area it touches until none is left
  // half inside: merged areas never overlap. An area that overlaps this one
  // starts at most tallestMerge_ - 1 rows above it and at the latest on its
  // last row.
  CellArea merged = area_;
  for (bool grew = true; grew;) {
    grew = false;
    const std::uint32_t reach = sheet_->tallestMerge_ - 1;
    const std::uint32_t lowest = merged.first.row > reach ? merged.first.row - reach : 1;
    auto it = merges.lower_bound({lowest, 0});
    const auto end = merges.upper_bound({merged.last.row, kMaxColumns});
    while (it != end) {
      if (!it->second.overlaps(merged)) {
        ++it;
        continue;
      }
      const CellArea& other = it->second;
      merged = {{std::min(merged.first.row, other.first.row), std::min(merged.first.column, other.first.column)},
                {std::max(merged.last.row, other.last.row), std::max(merged.last.column, other.last.column)}};
      merges.erase(it);
      grew = true;
      break;  // the bounds moved with the area: look again
    }
  }
  for (std::uint32_t r = merged.first.row; r <= merged.last.row && r <= sheet_->rowCount(); ++r) {
    std::vector<Cell>& cells = sheet_->rows_[r - 1];
    for (std::uint32_t c = merged.first.column; c <= merged.last.column && c <= cells.size(); ++c) {
      if (r != merged.first.row || c != merged.first.column) cells[c - 1].value = std::monostate{};
    }
  }
  merges.emplace(std::make_pair(merged.first.row, merged.first.column), merged);
  sheet_->tallestMerge_ = std::max(sheet_->tallestMerge_, merged.last.row - merged.first.row + 1);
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

void Range::autoFitColumns() {
  const CellArea& area = area_;
  std::vector<double> widest(area.last.column - area.first.column + 1, 0.0);
  const auto measure = [&](std::uint32_t column, const Cell& cell) {
    double width = 0;
    const bool bold = sheet_->styles_[cell.style].bold;
    if (const auto* text = std::get_if<std::string>(&cell.value)) {
      width = textWidthInDigits(*text, bold);
    } else if (const auto* number = std::get_if<double>(&cell.value)) {
      width = textWidthInDigits(generalNumberText(*number), bold);
    }
    double& most = widest[column - area.first.column];
    most = std::max(most, width);
  };
  // Cells under a merged area that spans columns are not measured.
  std::vector<CellArea> wide;
  for (const auto& [first, merged] : sheet_->merges_) {
    if (merged.first.column != merged.last.column && merged.overlaps(area)) wide.push_back(merged);
  }
  const std::uint32_t lastRow = std::min(area.last.row, sheet_->rowCount());
  for (std::uint32_t r = area.first.row; r <= lastRow; ++r) {
    const std::vector<Cell>& cells = sheet_->rows_[r - 1];
    const std::uint32_t lastColumn = std::min<std::uint32_t>(area.last.column, static_cast<std::uint32_t>(cells.size()));
    for (std::uint32_t c = area.first.column; c <= lastColumn; ++c) {
      const Cell& cell = cells[c - 1];
      if (std::holds_alternative<std::monostate>(cell.value)) continue;
      const bool spanned = std::any_of(wide.begin(), wide.end(), [&](const CellArea& m) { return m.contains({r, c}); });
      if (!spanned) measure(c, cell);
    }
  }
  for (std::uint32_t c = area.first.column; c <= area.last.column; ++c) {
    sheet_->setColumnWidth(c, fittedColumnWidth(widest[c - area.first.column]));
  }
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

std::vector<CellArea> Worksheet::merges() const {
  std::vector<CellArea> out;
  out.reserve(merges_.size());
  for (const auto& [first, area] : merges_) out.push_back(area);
  return out;
}

std::optional<double> Worksheet::columnWidth(std::uint32_t column) const {
  const auto it = columnWidths_.find(column);
  if (it == columnWidths_.end()) return std::nullopt;
  return it->second;
}

void Worksheet::setColumnWidth(std::uint32_t column, double width) {
  if (column == 0 || column > kMaxColumns) return;
  columnWidths_[column] = std::clamp(width, 0.0, 255.0);
}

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
  // Rows are mostly written left to right a few cells wide: one allocation
  // for the first eight cells rather than one for each doubling.
  if (cells.capacity() == 0) cells.reserve(std::max<std::uint32_t>(cell.column, 8));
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
