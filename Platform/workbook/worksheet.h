// One worksheet of a workbook, held in memory until the workbook is saved:
// its cells (a text or a number, and a style), its merged areas and its
// selection, and the widths given to its columns; and Range, a rectangle of
// it through which cells are written, selected, merged, aligned, marked and
// its columns fitted to their texts.
//
// Invariants: every stored cell lies on the sheet; merged areas never
// overlap and each holds more than one cell; only the first (top-left)
// cell of a merged area holds a value when the merge is made, and only that
// cell's value is saved. A cell's style is an index into the sheet's list
// of distinct styles, whose entry 0 is the default style.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Platform/workbook/cell_address.h"
#include "Platform/workbook/workbook_status.h"

namespace quorix::platform::workbook {

class Workbook;
class Worksheet;

// The alignments by the numbers spreadsheet programs have long used for them.
enum class HorizontalAlignment : int { General = 1, Left = 2, Center = 3, Right = 4, Fill = 5, Justify = 6 };
enum class VerticalAlignment : int { Top = 1, Center = 2, Bottom = 3, Justify = 4 };

struct CellStyle {
  bool bold = false;
  // A colour as the system keeps them, 0x00BBGGRR (255 is red); none: the
  // program's automatic colour.
  std::optional<std::uint32_t> fontColor;
  HorizontalAlignment horizontal = HorizontalAlignment::General;
  VerticalAlignment vertical = VerticalAlignment::Bottom;
  bool operator==(const CellStyle&) const = default;
};

// Nothing, a text (UTF-8), or a number.
using CellValue = std::variant<std::monostate, std::string, double>;

struct Cell {
  CellValue value;
  std::uint32_t style = 0;
};

class Range {
 public:
  Range() = default;

  const CellArea& area() const { return area_; }
  bool isValid() const { return sheet_ != nullptr; }

  // Writes the cell at row and column counted from this range's first cell
  // as (1, 1); the cell may lie outside the range. OffSheet when it lies
  // past the sheet's last row or column (nothing changes then).
  WorkbookStatus setItem(std::uint32_t row, std::uint32_t column, CellValue value);

  // Makes the range the sheet's selection, its first cell the active cell.
  void select();
  // Merges the range into one cell: the first cell keeps its value, the
  // others lose theirs; a merged area it touches becomes part of it. A
  // range of one cell stays as it is.
  void merge();
  // Styles every cell of the range.
  void setHorizontalAlignment(HorizontalAlignment alignment);
  void setVerticalAlignment(VerticalAlignment alignment);
  void setFontBold(bool bold);
  void setFontColor(std::uint32_t colorref);
  // Sizes each column of the range to show whole every value the range
  // holds in it, as the cells show them (bold wider, numbers as the
  // General format shows them), within the default width and
  // kMaxFittedColumnWidth (column_width.h). A merged area counts in its
  // column when it is one column wide; one that spans columns is left out,
  // its text being shown across them.
  void autoFitColumns();

 private:
  friend class Worksheet;
  Range(Worksheet* sheet, const CellArea& area) : sheet_(sheet), area_(area) {}
  template <class Change>
  void restyle(Change change);

  Worksheet* sheet_ = nullptr;
  CellArea area_;
};

class Worksheet {
 public:
  Worksheet(Workbook& book, std::string name);
  Worksheet(const Worksheet&) = delete;
  Worksheet& operator=(const Worksheet&) = delete;

  const std::string& name() const { return name_; }
  Workbook& workbook() { return book_; }

  // The range between two corners, by number or by name ("A1", "P12").
  // OffSheet or BadCellName, with out unchanged, for a corner that is no
  // cell of the sheet.
  WorkbookStatus range(CellAddress first, CellAddress last, Range& out);
  WorkbookStatus range(std::string_view first, std::string_view last, Range& out);

  // Makes this the sheet a saved workbook opens on.
  void activate();
  // Saves the workbook that holds this sheet (see Workbook::saveAs).
  WorkbookStatus saveAs(const std::string& path);

  // What the sheet holds. cellAt is null past the last row or column written
  // or styled in that row; a cell short of them is empty (no value, style 0).
  const Cell* cellAt(CellAddress cell) const;
  const CellStyle& style(std::uint32_t index) const { return styles_.at(index); }
  std::uint32_t rowCount() const { return static_cast<std::uint32_t>(rows_.size()); }
  // The cells of a row (1-based), column 1 first; empty past the last row.
  const std::vector<Cell>& row(std::uint32_t row) const;
  // The merged areas, by their first cell: top row first, then left column.
  std::vector<CellArea> merges() const;
  const std::optional<CellArea>& selection() const { return selection_; }
  // The width given to a column (1-based), in digit widths; none for a
  // column left at the default width.
  std::optional<double> columnWidth(std::uint32_t column) const;
  // The columns given a width, by number.
  const std::map<std::uint32_t, double>& columnWidths() const { return columnWidths_; }
  // Gives a column its width (clamped to 0 .. 255, what a workbook holds).
  void setColumnWidth(std::uint32_t column, double width);

 private:
  friend class Range;
  Cell& cellFor(CellAddress cell);
  std::uint32_t styleIndex(const CellStyle& style);

  Workbook& book_;
  std::string name_;
  std::vector<std::vector<Cell>> rows_;
  std::vector<CellStyle> styles_{CellStyle{}};
  // Merged areas by their first cell (row, column). A merge looks only at
  // the areas whose first row lies within tallestMerge_ rows above it, so
  // a sheet of many merges is merged in about n log n, not n squared.
  std::map<std::pair<std::uint32_t, std::uint32_t>, CellArea> merges_;
  std::uint32_t tallestMerge_ = 1;
  std::optional<CellArea> selection_;
  std::map<std::uint32_t, double> columnWidths_;
};

}  // namespace quorix::platform::workbook
