// The cells of a CMSFlexGrid: every grid row, the fixed ones included, with
// each cell's text and its own settings (bold, colour, alignment, picture),
// and the item model through which the table view shows them. Grid row 0
// is the model's horizontal header when the grid has a fixed row; the
// model's rows are the grid rows after it.
#pragma once

#include <QAbstractTableModel>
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
  short alignment = 9;  // general
  QPixmap picture;
  short pictureAlignment = 1;  // left, centred vertically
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
  void removeRow(long row);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  long rows_ = 0;
  long cols_ = 0;
  int headerRows_ = 0;
  std::vector<FlexCell> cells_;  // row-major, rows_ * cols_
};

}  // namespace quorix::widgets
