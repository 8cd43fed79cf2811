// The cells of a CMSFlexGrid: every grid row, the fixed ones included, with
// each cell's text and its own settings (bold, colour, alignment, picture),
// and the item model through which the table view shows them. Grid row 0
// is the model's horizontal header when the grid has a fixed row; the
// model's rows are the grid rows after it.
//
// Changes to cells are announced cell by cell, except while they are held
// (a grid filled with its drawing off): then they are announced once, all
// together, when the hold ends. Rows are inserted and removed as rows, so a
// view keeps its scrolling and its other rows; only a reshape resets it.
//
// The model also keeps, per column, the width of the column's widest text,
// measured again only after the column's texts changed.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <vector>

namespace quorix::widgets {

struct FlexCell {
  QString text;
  bool bold = false;
  bool hasForeColour = false;
  std::uint32_t foreColour = 0;
  short alignment = -1;  // -1: the column's
  QPixmap picture;
  short pictureAlignment = 1;  // left, centred vertically
};

// Each character's advance in one font, looked up once: directly for the
// characters of Western texts, the others through a table.
class CharacterAdvances {
 public:
  qreal of(QChar c, const QFontMetricsF& metrics);

 private:
  static constexpr char16_t kTabled = 0x2200;  // every character of code page 1252 is below
  std::vector<qreal> table_;
  QHash<char16_t, qreal> others_;
};

class FlexGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit FlexGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  long rows() const { return rows_; }
  long cols() const { return cols_; }
  // Reshapes the grid; cells that stay keep their contents.
  void reshape(long rows, long cols, int headerRows);
  bool contains(long row, long col) const { return row >= 0 && col >= 0 && row < rows_ && col < cols_; }
  // The cell, or null outside the grid.
  FlexCell* cell(long row, long col);
  const FlexCell* cell(long row, long col) const;
  // Tells the views that a cell changed.
  void changed(long row, long col);
  void clearCells();
  // Inserts `count` empty rows before grid row `row` (rows() appends);
  // never before the header. False when nothing was inserted.
  bool insertRowsAt(long row, long count);
  // Removes `count` rows from grid row `row` on, never the header; as many
  // as there are. The number removed.
  long removeRowsAt(long row, long count);
  // While held, changes to cells are kept quiet; the end of the hold
  // announces every cell once.
  void holdChanges(bool hold);

  // The width in pixels of the widest text of the column in `font` (bold
  // cells in its bold form); 0 for an empty column or one outside the grid.
  int widestText(long col, const QFont& font) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  int measureWidest(long col, const QFont& font) const;
  void forgetWidths() const { widest_.assign(static_cast<std::size_t>(cols_), -1); }

  long rows_ = 0;
  long cols_ = 0;
  int headerRows_ = 0;
  bool held_ = false;
  std::vector<FlexCell> cells_;  // row-major, rows_ * cols_
  // Per column: the widest text's pixels, -1 until measured again.
  mutable std::vector<int> widest_;
  mutable QFont measuredFont_;
  // Each character's advance in the measured font, plain and bold.
  mutable CharacterAdvances plainAdvances_;
  mutable CharacterAdvances boldAdvances_;
};

}  // namespace quorix::widgets
