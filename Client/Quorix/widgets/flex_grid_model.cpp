#include "Client/Quorix/widgets/flex_grid_model.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <limits>

namespace quorix::widgets {

qreal CharacterAdvances::of(QChar c, const QFontMetricsF& metrics) {
  const char16_t code = c.unicode();
  if (code < kTabled) {
    if (table_.empty()) table_.assign(kTabled, -1);
    qreal& advance = table_[code];
    if (advance < 0) advance = metrics.horizontalAdvance(c);
    return advance;
  }
  auto found = others_.constFind(code);
  if (found == others_.constEnd()) found = others_.insert(code, metrics.horizontalAdvance(c));
  return *found;
}

namespace {

// A text's width as the sum of its characters' advances: what it measures
// without kerning and ligatures, which take a little off at most. Infinite
// for a text with characters that need more than one code unit.
qreal estimatedWidth(const QString& text, const QFontMetricsF& metrics, CharacterAdvances& advances) {
  qreal width = 0;
  for (const QChar c : text) {
    if (c.isSurrogate()) return std::numeric_limits<qreal>::infinity();
    width += advances.of(c, metrics);
  }
  return width;
}

}  // namespace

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
  forgetWidths();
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
  if (static_cast<std::size_t>(col) < widest_.size()) widest_[static_cast<std::size_t>(col)] = -1;
  if (held_) return;
  if (row < headerRows_) {
    emit headerDataChanged(Qt::Horizontal, static_cast<int>(col), static_cast<int>(col));
    return;
  }
  const QModelIndex at = index(static_cast<int>(row - headerRows_), static_cast<int>(col));
  emit dataChanged(at, at);
}

void FlexGridModel::holdChanges(bool hold) {
  if (held_ == hold) return;
  held_ = hold;
  if (hold) return;
  if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  if (cols_ > 0) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(cols_ - 1));
}

void FlexGridModel::clearCells() {
  for (FlexCell& c : cells_) c = FlexCell{};
  forgetWidths();
  if (held_) return;
  if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  if (cols_ > 0) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(cols_ - 1));
}

bool FlexGridModel::insertRowsAt(long row, long count) {
  if (count <= 0 || row < headerRows_ || row > rows_) return false;
  const int first = static_cast<int>(row - headerRows_);
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(count) - 1);
  cells_.insert(cells_.begin() + row * cols_, static_cast<std::size_t>(count * cols_), FlexCell{});
  rows_ += count;
  endInsertRows();
  return true;
}

long FlexGridModel::removeRowsAt(long row, long count) {
  if (row < headerRows_ || row >= rows_ || count <= 0) return 0;
  count = std::min(count, rows_ - row);
  const int first = static_cast<int>(row - headerRows_);
  beginRemoveRows(QModelIndex(), first, first + static_cast<int>(count) - 1);
  cells_.erase(cells_.begin() + row * cols_, cells_.begin() + (row + count) * cols_);
  rows_ -= count;
  forgetWidths();
  endRemoveRows();
  return count;
}

int FlexGridModel::widestText(long col, const QFont& font) const {
  if (col < 0 || col >= cols_) return 0;
  if (!(font == measuredFont_) || widest_.size() != static_cast<std::size_t>(cols_)) {
    measuredFont_ = font;
    plainAdvances_ = CharacterAdvances();
    boldAdvances_ = CharacterAdvances();
    forgetWidths();
  }
  int& widest = widest_[static_cast<std::size_t>(col)];
  if (widest < 0) widest = measureWidest(col, font);
  return widest;
}

// Shaping every text of a long list would take long, so each text's width
// is first taken as the sum of its characters' advances, which a measured
// width never passes by more than rounding: kerning and ligatures only take
// off. The text with the widest sum is measured, then those whose sums come
// close enough to be wider in the end; when many do (a column of dates of
// one day), the widest sum stands for them (rounded up, and a pixel for the
// rounding of a measurement): a few pixels wider at most than their widest
// text.
int FlexGridModel::measureWidest(long col, const QFont& font) const {
  constexpr std::size_t kMostMeasured = 16;
  QFont boldFont = font;
  boldFont.setBold(true);
  const QFontMetricsF plainF(font), boldF(boldFont);
  const QFontMetrics plain(font), bold(boldFont);
  const auto measured = [&](const FlexCell& c) { return (c.bold ? bold : plain).horizontalAdvance(c.text); };
  std::vector<std::pair<qreal, const FlexCell*>> estimates;
  estimates.reserve(static_cast<std::size_t>(rows_));
  int widest = 0;
  const FlexCell* top = nullptr;
  qreal topEstimate = -1;
  for (long r = 0; r < rows_; ++r) {
    const FlexCell& c = cells_[static_cast<std::size_t>(r * cols_ + col)];
    if (c.text.isEmpty()) continue;
    const qreal estimate = estimatedWidth(c.text, c.bold ? boldF : plainF, c.bold ? boldAdvances_ : plainAdvances_);
    if (estimate == std::numeric_limits<qreal>::infinity()) {
      widest = std::max(widest, measured(c));
      continue;
    }
    estimates.emplace_back(estimate, &c);
    if (estimate > topEstimate) {
      topEstimate = estimate;
      top = &c;
    }
  }
  if (top == nullptr) return widest;
  const int topWidth = measured(*top);
  const qreal margin = std::max<qreal>(2, topWidth / 50.0);
  std::vector<const FlexCell*> close;
  for (const auto& [estimate, c] : estimates) {
    if (c != top && estimate + margin >= topWidth) close.push_back(c);
  }
  widest = std::max(widest, topWidth);
  if (close.size() > kMostMeasured) return std::max(widest, static_cast<int>(std::ceil(topEstimate)) + 1);
  for (const FlexCell* c : close) widest = std::max(widest, measured(*c));
  return widest;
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
