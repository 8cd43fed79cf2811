#include "Client/Quorix/widgets/flex_grid_model.h"

namespace quorix::widgets {

void FlexGridModel::reshape(long rows, long cols, int headerRows) {
  rows = std::max(0L, rows);
  cols = std::max(0L, cols);
  beginResetModel();
  std::vector<FlexCell> cells(static_cast<std::size_t>(rows * cols));
  for (long r = 0; r < std::min(rows, rows_); ++r) {
    for (long c = 0; c < std::min(cols, cols_); ++c) {
      cells[static_cast<std::size_t>(r * cols + c)] = std::move(cells_[static_cast<std::size_t>(r * cols_ + c)]);
    }
  }
  cells_ = std::move(cells);
  rows_ = rows;
  cols_ = cols;
  headerRows_ = headerRows;
  endResetModel();
}

FlexCell* FlexGridModel::cell(long row, long col) {
  return contains(row, col) ? &cells_[static_cast<std::size_t>(row * cols_ + col)] : nullptr;
}

const FlexCell* FlexGridModel::cell(long row, long col) const {
  return contains(row, col) ? &cells_[static_cast<std::size_t>(row * cols_ + col)] : nullptr;
}

void FlexGridModel::changed(long row, long col) {
  if (!contains(row, col)) return;
  if (row < headerRows_) {
    emit headerDataChanged(Qt::Horizontal, static_cast<int>(col), static_cast<int>(col));
    return;
  }
  const QModelIndex at = index(static_cast<int>(row - headerRows_), static_cast<int>(col));
  emit dataChanged(at, at);
}

void FlexGridModel::clearCells() {
  for (FlexCell& c : cells_) c = FlexCell{};
  if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  if (cols_ > 0) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(cols_ - 1));
}

void FlexGridModel::removeRow(long row) {
  if (row < headerRows_ || row >= rows_) return;
  const int modelRow = static_cast<int>(row - headerRows_);
  beginRemoveRows(QModelIndex(), modelRow, modelRow);
  cells_.erase(cells_.begin() + row * cols_, cells_.begin() + (row + 1) * cols_);
  --rows_;
  endRemoveRows();
}

int FlexGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(std::max(0L, rows_ - headerRows_));
}

int FlexGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(cols_);
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const {
  const FlexCell* c = cell(index.row() + headerRows_, index.column());
  if (c == nullptr || role != Qt::DisplayRole) return {};
  return c->text;
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || headerRows_ == 0) return {};
  const FlexCell* c = cell(0, section);
  return c != nullptr ? QVariant(c->text) : QVariant();
}

}  // namespace quorix::widgets
