#include "Client/Quorix/widgets/flex_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/flex_grid_model.h"

namespace quorix::widgets {
namespace {

constexpr int kCellPadding = 3;
constexpr int kTwipsPerInch = 1440;
constexpr long kDefaultColWidthTwips = 960;

Qt::Alignment qtAlignment(short alignment, const QString& text) {
  switch (alignment) {
    case flexAlignLeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case flexAlignLeftCenter: return Qt::AlignLeft | Qt::AlignVCenter;
    case flexAlignLeftBottom: return Qt::AlignLeft | Qt::AlignBottom;
    case flexAlignCenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case flexAlignCenterCenter: return Qt::AlignCenter;
    case flexAlignCenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case flexAlignRightTop: return Qt::AlignRight | Qt::AlignTop;
    case flexAlignRightCenter: return Qt::AlignRight | Qt::AlignVCenter;
    case flexAlignRightBottom: return Qt::AlignRight | Qt::AlignBottom;
    default:
      // General: the views write numbers as text with a leading blank, to be
      // read beside their labels, so every text starts at the left.
      (void)text;
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// The text a cell `width` pixels wide (padding left out) shows: a text it
// cuts ends in an ellipsis, so that a person sees there is more of it (the
// tip under the pointer shows it whole). Blanks that pad a title at its end
// show nothing and cut nothing.
QString shownText(const QString& text, const QFont& font, int width) {
  QString shown = text;
  while (shown.endsWith(QLatin1Char(' '))) shown.chop(1);
  const QFontMetrics metrics(font);
  return metrics.horizontalAdvance(shown) > width ? metrics.elidedText(shown, Qt::ElideRight, width) : shown;
}

// Draws one cell of the grid, fixed or not, into rect.
void paintCell(QPainter& painter, const QRect& rect, const CMSFlexGrid::CellLook& look, const QPixmap& picture,
               short pictureAlignment, const QFont& baseFont, bool highlighted, std::uint32_t highlightBack,
               std::uint32_t highlightFore, std::uint32_t gridColour) {
  painter.save();
  painter.setClipRect(rect);
  painter.fillRect(rect, colorRef(highlighted ? highlightBack : look.backColour));
  const QRect inner = rect.adjusted(kCellPadding, 1, -kCellPadding, -1);
  if (!picture.isNull()) {
    const QSize size = picture.deviceIndependentSize().toSize();
    const Qt::Alignment at = qtAlignment(pictureAlignment, QString());
    QRect place(QPoint(0, 0), size);
    place.moveLeft(at & Qt::AlignRight ? inner.right() - size.width() + 1
                   : at & Qt::AlignHCenter ? inner.left() + (inner.width() - size.width()) / 2
                                           : inner.left());
    place.moveTop(at & Qt::AlignBottom ? inner.bottom() - size.height() + 1
                  : at & Qt::AlignTop   ? inner.top()
                                        : inner.top() + (inner.height() - size.height()) / 2);
    painter.drawPixmap(place, picture);
  }
  if (!look.text.isEmpty()) {
    QFont font = baseFont;
    font.setBold(look.bold);
    painter.setFont(font);
    painter.setPen(colorRef(highlighted ? highlightFore : look.foreColour));
    painter.drawText(inner, static_cast<int>(qtAlignment(look.alignment, look.text)) | Qt::TextSingleLine,
                     shownText(look.text, font, inner.width()));
  }
  painter.setPen(colorRef(gridColour));
  painter.drawLine(rect.topRight(), rect.bottomRight());
  painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  painter.restore();
}

}  // namespace

// Paints the body cells from the grid's own cell records.
class FlexGridDelegate : public QStyledItemDelegate {
 public:
  explicit FlexGridDelegate(CMSFlexGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const long row = index.row() + grid_->headerRows();
    const long col = index.column();
    const FlexCell* cell = grid_->model_->cell(row, col);
    if (cell == nullptr) return;
    const CMSFlexGrid::CellLook look = grid_->LookOf(row, col);
    const bool showHighlight = grid_->highlight_ == flexHighlightAlways ||
                               (grid_->highlight_ == flexHighlightWithFocus && grid_->hasFocus());
    const bool highlighted = showHighlight && !look.fixed && grid_->inSelection(row, col);
    paintCell(*painter, option.rect, look, cell->picture, cell->pictureAlignment, grid_->font(), highlighted,
              grid_->backColourSel_, grid_->foreColourSel_, grid_->gridColour_);
    if (grid_->hasFocus() && row == grid_->row_ && col == grid_->col_ &&
        grid_->selectionMode_ == flexSelectionFree) {
      painter->save();
      QPen pen(colorRef(grid_->foreColour_));
      pen.setStyle(Qt::DotLine);
      painter->setPen(pen);
      painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
      painter->restore();
    }
  }

 private:
  CMSFlexGrid* grid_;
};

// Shows grid row 0, the fixed row, as the frozen header, drawn like the
// fixed cells.
class FlexGridHeader : public QHeaderView {
 public:
  explicit FlexGridHeader(CMSFlexGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    const FlexCell* cell = grid_->model_->cell(0, logicalIndex);
    if (cell == nullptr) return;
    paintCell(*painter, rect, grid_->LookOf(0, logicalIndex), cell->picture, cell->pictureAlignment, grid_->font(),
              false, 0, 0, grid_->gridColourFixed_);
  }
  QSize sizeHint() const override {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(std::max(grid_->fontMetrics().height() + 6, grid_->twipsToPixelsY(grid_->rowHeightMinTwips_)));
    return size;
  }

 private:
  CMSFlexGrid* grid_;
};

CMSFlexGrid::CMSFlexGrid(QWidget* parent) : QTableView(parent), model_(new FlexGridModel(this)) {
  setModel(model_);
  setHorizontalHeader(new FlexGridHeader(this));
  setItemDelegate(new FlexGridDelegate(this));
  verticalHeader()->hide();
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setMinimumSectionSize(1);
  setShowGrid(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setMouseTracking(true);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
    if (col >= 0 && col < static_cast<int>(widthsPx_.size())) widthsPx_[static_cast<std::size_t>(col)] = size;
  });
  reshape(2, 2);
}

void CMSFlexGrid::reshape(long rows, long cols) {
  model_->reshape(rows, cols, headerRows());
  rowData_.resize(static_cast<std::size_t>(model_->rows()), 0);
  applyShape();
}

CMSFlexGrid::~CMSFlexGrid() = default;

long CMSFlexGrid::GetRows() const { return model_->rows(); }
long CMSFlexGrid::GetCols() const { return model_->cols(); }

void CMSFlexGrid::SetRows(long rows) { reshape(rows, model_->cols()); }

void CMSFlexGrid::SetCols(long cols) { reshape(model_->rows(), cols); }

void CMSFlexGrid::SetFixedRows(long rows) {
  fixedRows_ = std::max(0L, rows);
  reshape(model_->rows(), model_->cols());
}

void CMSFlexGrid::SetFixedCols(long cols) {
  fixedCols_ = std::max(0L, cols);
  viewport()->update();
}

QModelIndex CMSFlexGrid::indexOf(long row, long col) const {
  return model_->index(static_cast<int>(row - headerRows()), static_cast<int>(col));
}

void CMSFlexGrid::applyShape() {
  horizontalHeader()->setVisible(headerRows() > 0);
  mergeCols_.resize(static_cast<std::size_t>(model_->cols()), false);
  colAlignments_.resize(static_cast<std::size_t>(model_->cols()), flexAlignGeneral);
  // A reshape keeps the widths of the columns that stay; new ones start at
  // the default width.
  widthsPx_.resize(static_cast<std::size_t>(model_->cols()), twipsToPixelsX(kDefaultColWidthTwips));
  for (long c = 0; c < model_->cols(); ++c) {
    horizontalHeader()->resizeSection(static_cast<int>(c), widthsPx_[static_cast<std::size_t>(c)]);
  }
  applyRowHeights();
  row_ = std::clamp(row_, 0L, std::max(0L, model_->rows() - 1));
  rowSel_ = std::clamp(rowSel_, 0L, std::max(0L, model_->rows() - 1));
  col_ = std::clamp(col_, 0L, std::max(0L, model_->cols() - 1));
  applySelection();
  refreshMerges();
}

void CMSFlexGrid::applyRowHeights() {
  const int height = std::max(fontMetrics().height() + 4, twipsToPixelsY(rowHeightMinTwips_));
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(height);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->updateGeometry();
}

void CMSFlexGrid::applySelection() {
  // With Redraw off the current cell is applied when it is on again.
  if (!redraw_) return;
  if (row_ >= headerRows() && row_ < model_->rows() && col_ < model_->cols()) {
    settingCurrent_ = true;
    selectionModel()->setCurrentIndex(indexOf(row_, col_), QItemSelectionModel::NoUpdate);
    settingCurrent_ = false;
  }
  viewport()->update();
}

void CMSFlexGrid::SetRow(long row) {
  row_ = row;
  rowSel_ = row;
  applySelection();
}

void CMSFlexGrid::SetRowSel(long row) {
  rowSel_ = std::clamp(row, 0L, std::max(0L, model_->rows() - 1));
  viewport()->update();
}

long CMSFlexGrid::bodyRowAt(const QPoint& position) const {
  const int at = rowAt(position.y());
  return at >= 0 ? at + headerRows() : -1;
}

bool CMSFlexGrid::inSelection(long row, long col) const {
  switch (selectionMode_) {
    case flexSelectionByRow: return row >= std::min(row_, rowSel_) && row <= std::max(row_, rowSel_);
    case flexSelectionByColumn: return col == col_;
    default: return false;
  }
}

void CMSFlexGrid::SetCol(long col) {
  col_ = col;
  applySelection();
}

QString CMSFlexGrid::GetTextArray(long index) const {
  const long cols = model_->cols();
  return cols > 0 && index >= 0 ? GetTextMatrix(index / cols, index % cols) : QString();
}

void CMSFlexGrid::SetTextArray(long index, const QString& text) {
  const long cols = model_->cols();
  if (cols > 0 && index >= 0) SetTextMatrix(index / cols, index % cols, text);
}

QString CMSFlexGrid::GetTextMatrix(long row, long col) const {
  const FlexCell* cell = model_->cell(row, col);
  return cell != nullptr ? cell->text : QString();
}

void CMSFlexGrid::SetTextMatrix(long row, long col, const QString& text) {
  FlexCell* cell = model_->cell(row, col);
  if (cell == nullptr) return;
  cell->text = text;
  model_->changed(row, col);
  if (col < static_cast<long>(mergeCols_.size()) && mergeCols_[static_cast<std::size_t>(col)]) refreshMerges();
}

void CMSFlexGrid::SetFormatString(const QString& format) {
  formatString_ = format;
  const QStringList titles = format.split(QLatin1Char('|'));
  SetCols(titles.size());
  if (model_->rows() < 1) SetRows(1);
  for (int c = 0; c < titles.size(); ++c) {
    QString title = titles[c];
    short alignment = flexAlignGeneral;
    if (title.startsWith(QLatin1Char('<'))) alignment = flexAlignLeftCenter;
    if (title.startsWith(QLatin1Char('^'))) alignment = flexAlignCenterCenter;
    if (title.startsWith(QLatin1Char('>'))) alignment = flexAlignRightCenter;
    if (alignment != flexAlignGeneral) title.remove(0, 1);
    SetColAlignment(c, alignment);
    if (FlexCell* cell = model_->cell(0, c)) cell->text = title;
    model_->changed(0, c);
    // The title, blanks included, sets the width of its column.
    setWidthPx(c, fontMetrics().horizontalAdvance(title) + 2 * kCellPadding + 1);
  }
}

void CMSFlexGrid::Clear() {
  model_->clearCells();
  refreshMerges();
}

void CMSFlexGrid::repaintCell(long row, long col) { model_->changed(row, col); }

void CMSFlexGrid::SetCellFontBold(bool bold) {
  if (FlexCell* cell = model_->cell(row_, col_)) {
    cell->bold = bold;
    repaintCell(row_, col_);
  }
}

bool CMSFlexGrid::GetCellFontBold() const {
  const FlexCell* cell = model_->cell(row_, col_);
  return cell != nullptr && cell->bold;
}

void CMSFlexGrid::SetCellAlignment(short alignment) {
  if (FlexCell* cell = model_->cell(row_, col_)) {
    cell->alignment = alignment;
    repaintCell(row_, col_);
  }
}

short CMSFlexGrid::GetCellAlignment() const {
  const FlexCell* cell = model_->cell(row_, col_);
  if (cell == nullptr) return static_cast<short>(flexAlignGeneral);
  return cell->alignment >= 0 ? cell->alignment : GetColAlignment(col_);
}

void CMSFlexGrid::SetColAlignment(long col, short alignment) {
  if (col < 0 || col >= static_cast<long>(colAlignments_.size())) return;
  colAlignments_[static_cast<std::size_t>(col)] = alignment;
  viewport()->update();
}

short CMSFlexGrid::GetColAlignment(long col) const {
  return col >= 0 && col < static_cast<long>(colAlignments_.size()) ? colAlignments_[static_cast<std::size_t>(col)]
                                                                     : static_cast<short>(flexAlignGeneral);
}

void CMSFlexGrid::SetForeColorMatrix(long row, long col, std::uint32_t colour) {
  if (FlexCell* cell = model_->cell(row, col)) {
    cell->hasForeColour = true;
    cell->foreColour = colour;
    repaintCell(row, col);
  }
}

void CMSFlexGrid::SetCellForeColor(std::uint32_t colour) {
  if (FlexCell* cell = model_->cell(row_, col_)) {
    cell->hasForeColour = true;
    cell->foreColour = colour;
    repaintCell(row_, col_);
  }
}

std::uint32_t CMSFlexGrid::GetCellForeColor() const {
  const FlexCell* cell = model_->cell(row_, col_);
  return cell != nullptr && cell->hasForeColour ? cell->foreColour : 0;
}

void CMSFlexGrid::SetCellPicture(const QPixmap& picture) {
  if (FlexCell* cell = model_->cell(row_, col_)) {
    cell->picture = picture;
    repaintCell(row_, col_);
  }
}

QPixmap CMSFlexGrid::GetCellPicture() const {
  const FlexCell* cell = model_->cell(row_, col_);
  return cell != nullptr ? cell->picture : QPixmap();
}

void CMSFlexGrid::SetCellPictureAlignment(short alignment) {
  if (FlexCell* cell = model_->cell(row_, col_)) {
    cell->pictureAlignment = alignment;
    repaintCell(row_, col_);
  }
}

short CMSFlexGrid::GetCellPictureAlignment() const {
  const FlexCell* cell = model_->cell(row_, col_);
  return cell != nullptr ? cell->pictureAlignment : static_cast<short>(flexAlignLeftCenter);
}

void CMSFlexGrid::setWidthPx(long col, int pixels) {
  if (col < 0 || col >= model_->cols()) return;
  widthsPx_[static_cast<std::size_t>(col)] = pixels;
  horizontalHeader()->resizeSection(static_cast<int>(col), pixels);
}

void CMSFlexGrid::SetColWidth(long col, long twips) { setWidthPx(col, twipsToPixelsX(twips)); }

long CMSFlexGrid::GetColWidth(long col) const {
  return col >= 0 && col < model_->cols() ? pixelsToTwipsX(horizontalHeader()->sectionSize(static_cast<int>(col)))
                                          : 0;
}

int CMSFlexGrid::TextWidthNeeded(long col) const {
  if (col < 0 || col >= model_->cols()) return 0;
  return model_->widestText(col, font()) + 2 * kCellPadding + 2;
}

void CMSFlexGrid::SetRowHeightMin(long twips) {
  rowHeightMinTwips_ = std::max(0L, twips);
  applyRowHeights();
}

void CMSFlexGrid::SetScrollBars(long bars) {
  scrollBars_ = bars;
  const bool horizontal = bars == flexScrollBarHorizontal || bars == flexScrollBarBoth;
  const bool vertical = bars == flexScrollBarVertical || bars == flexScrollBarBoth;
  setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void CMSFlexGrid::SetAllowUserResizing(long resize) {
  resizing_ = resize;
  const bool columns = resize == flexResizeColumns || resize == flexResizeBoth;
  horizontalHeader()->setSectionResizeMode(columns ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void CMSFlexGrid::SetHighLight(long highlight) {
  highlight_ = highlight;
  viewport()->update();
}

void CMSFlexGrid::SetSelectionMode(long mode) {
  selectionMode_ = mode;
  viewport()->update();
}

void CMSFlexGrid::SetBackColor(std::uint32_t colour) {
  backColour_ = colour;
  viewport()->update();
}
void CMSFlexGrid::SetBackColorFixed(std::uint32_t colour) {
  backColourFixed_ = colour;
  viewport()->update();
  horizontalHeader()->viewport()->update();
}
void CMSFlexGrid::SetBackColorSel(std::uint32_t colour) {
  backColourSel_ = colour;
  viewport()->update();
}
void CMSFlexGrid::SetForeColor(std::uint32_t colour) {
  foreColour_ = colour;
  viewport()->update();
}
void CMSFlexGrid::SetForeColorFixed(std::uint32_t colour) {
  foreColourFixed_ = colour;
  viewport()->update();
  horizontalHeader()->viewport()->update();
}
void CMSFlexGrid::SetForeColorSel(std::uint32_t colour) {
  foreColourSel_ = colour;
  viewport()->update();
}
void CMSFlexGrid::SetGridColor(std::uint32_t colour) {
  gridColour_ = colour;
  viewport()->update();
}

void CMSFlexGrid::SetGridColorFixed(std::uint32_t colour) {
  gridColourFixed_ = colour;
  horizontalHeader()->viewport()->update();
}

void CMSFlexGrid::SetBackColorBkg(std::uint32_t colour) {
  QPalette palette = viewport()->palette();
  palette.setColor(QPalette::Base, colorRef(colour));
  palette.setColor(QPalette::Window, colorRef(colour));
  viewport()->setPalette(palette);
  viewport()->setAutoFillBackground(true);
  viewport()->update();
}

void CMSFlexGrid::SetBorderStyle(long style) {
  borderStyle_ = style;
  setFrameShape(style == 0 ? QFrame::NoFrame : QFrame::StyledPanel);
}

void CMSFlexGrid::SetRowData(long row, long value) {
  if (row >= 0 && row < static_cast<long>(rowData_.size())) rowData_[static_cast<std::size_t>(row)] = value;
}

long CMSFlexGrid::GetRowData(long row) const {
  return row >= 0 && row < static_cast<long>(rowData_.size()) ? rowData_[static_cast<std::size_t>(row)] : 0;
}

void CMSFlexGrid::SetRedraw(bool redraw) {
  redraw_ = redraw;
  viewport()->setUpdatesEnabled(redraw);
  horizontalHeader()->viewport()->setUpdatesEnabled(redraw);
  model_->holdChanges(!redraw);
  if (redraw) {
    applySelection();
    refreshMerges();
    viewport()->update();
    horizontalHeader()->viewport()->update();
  }
}

void CMSFlexGrid::SetMergeCells(long merge) {
  mergeCells_ = merge;
  refreshMerges();
}

void CMSFlexGrid::SetMergeCol(long col, bool merge) {
  if (col < 0) return;
  if (col >= static_cast<long>(mergeCols_.size())) mergeCols_.resize(static_cast<std::size_t>(col + 1), false);
  mergeCols_[static_cast<std::size_t>(col)] = merge;
  refreshMerges();
}

bool CMSFlexGrid::GetMergeCol(long col) const {
  return col >= 0 && col < static_cast<long>(mergeCols_.size()) && mergeCols_[static_cast<std::size_t>(col)];
}

void CMSFlexGrid::refreshMerges() {
  if (!redraw_) return;
  clearSpans();
  if (mergeCells_ == flexMergeNever) return;
  const long first = headerRows();
  for (long c = 0; c < model_->cols() && c < static_cast<long>(mergeCols_.size()); ++c) {
    if (!mergeCols_[static_cast<std::size_t>(c)]) continue;
    long start = first;
    for (long r = first + 1; r <= model_->rows(); ++r) {
      const bool same = r < model_->rows() && !GetTextMatrix(r, c).isEmpty() &&
                        GetTextMatrix(r, c) == GetTextMatrix(start, c);
      if (same) continue;
      if (r - start > 1) setSpan(static_cast<int>(start - first), static_cast<int>(c), static_cast<int>(r - start), 1);
      start = r;
    }
  }
}

void CMSFlexGrid::AddItem(const QString& item, long index) {
  const long at = index < 0 ? model_->rows() : index;
  if (!model_->insertRowsAt(at, 1)) return;
  rowData_.insert(rowData_.begin() + at, 0);
  const QStringList texts = item.split(QLatin1Char('\t'));
  for (long c = 0; c < model_->cols() && c < texts.size(); ++c) {
    if (FlexCell* cell = model_->cell(at, c)) cell->text = texts[c];
    model_->changed(at, c);
  }
  // The rows that moved down keep their selection.
  if (row_ >= at) ++row_;
  if (rowSel_ >= at) ++rowSel_;
  applySelection();
  refreshMerges();
}

void CMSFlexGrid::RemoveItems(long row, long count) {
  // Row and RowSel keep their numbers (within the rows left); the view's
  // own choice of a current row while the rows go is not followed, and the
  // view does not scroll to it.
  const bool autoScroll = hasAutoScroll();
  setAutoScroll(false);
  settingCurrent_ = true;
  const long removed = model_->removeRowsAt(row, count);
  settingCurrent_ = false;
  if (removed > 0) {
    rowData_.erase(rowData_.begin() + row, rowData_.begin() + row + removed);
    row_ = std::clamp(row_, 0L, std::max(0L, model_->rows() - 1));
    rowSel_ = std::clamp(rowSel_, 0L, std::max(0L, model_->rows() - 1));
    applySelection();
    refreshMerges();
  }
  setAutoScroll(autoScroll);
}

void CMSFlexGrid::NoteMousePosition(const QPoint& position) {
  const QModelIndex at = indexAt(position);
  if (at.isValid()) {
    mouseRow_ = at.row() + headerRows();
    mouseCol_ = at.column();
  } else {
    // Below the last row or right of the last column: past the grid.
    mouseRow_ = position.y() < 0 ? 0 : model_->rows();
    mouseCol_ = columnAt(position.x()) >= 0 ? columnAt(position.x()) : model_->cols();
  }
}

int CMSFlexGrid::twipsToPixelsX(long twips) const {
  return static_cast<int>(twips * logicalDpiX() / kTwipsPerInch);
}
int CMSFlexGrid::twipsToPixelsY(long twips) const {
  return static_cast<int>(twips * logicalDpiY() / kTwipsPerInch);
}
long CMSFlexGrid::pixelsToTwipsX(int pixels) const {
  return logicalDpiX() > 0 ? static_cast<long>(pixels) * kTwipsPerInch / logicalDpiX() : 0;
}

CMSFlexGrid::CellLook CMSFlexGrid::LookOf(long row, long col) const {
  CellLook look;
  const FlexCell* cell = model_->cell(row, col);
  if (cell == nullptr) return look;
  look.fixed = row < fixedRows_ || col < fixedCols_;
  look.text = cell->text;
  look.bold = cell->bold;
  look.foreColour = cell->hasForeColour ? cell->foreColour : (look.fixed ? foreColourFixed_ : foreColour_);
  look.backColour = look.fixed ? backColourFixed_ : backColour_;
  look.alignment = cell->alignment >= 0 ? cell->alignment : GetColAlignment(col);
  look.hasPicture = !cell->picture.isNull();
  return look;
}

QString CMSFlexGrid::ShownText(long row, long col) const {
  const FlexCell* cell = model_->cell(row, col);
  if (cell == nullptr) return {};
  QFont font = this->font();
  font.setBold(cell->bold);
  const int width = col < static_cast<long>(widthsPx_.size()) ? widthsPx_[static_cast<std::size_t>(col)] : 0;
  return shownText(cell->text, font, std::max(0, width - 2 * kCellPadding));
}

QString CMSFlexGrid::CutText(long row, long col) const {
  const FlexCell* cell = model_->cell(row, col);
  if (cell == nullptr || cell->text.trimmed().isEmpty()) return {};
  QFont font = this->font();
  font.setBold(cell->bold);
  const int needed = QFontMetrics(font).horizontalAdvance(cell->text) + 2 * kCellPadding;
  const int width = col < static_cast<long>(widthsPx_.size()) ? widthsPx_[static_cast<std::size_t>(col)] : 0;
  return needed > width ? cell->text.trimmed() : QString();
}

bool CMSFlexGrid::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex at = indexAt(help->pos());
    const QString text = at.isValid() ? CutText(at.row() + headerRows(), at.column()) : QString();
    if (text.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), text, viewport(), visualRect(at));
    }
    return true;
  }
  return QTableView::viewportEvent(event);
}

void CMSFlexGrid::mousePressEvent(QMouseEvent* event) {
  NoteMousePosition(event->position().toPoint());
  // With row selection, Shift and a click move the selection's other end to
  // the row (Row stays), and a drag from a click moves it along.
  const bool byRow = selectionMode_ == flexSelectionByRow && event->button() == Qt::LeftButton;
  const long row = bodyRowAt(event->position().toPoint());
  if (byRow && (event->modifiers() & Qt::ShiftModifier) && row >= fixedRows_) {
    SetRowSel(row);
    return;
  }
  dragging_ = byRow;
  QTableView::mousePressEvent(event);
  if (dragging_) {
    // A click on the current row also ends a longer selection there.
    rowSel_ = row_;
    viewport()->update();
  }
}

void CMSFlexGrid::mouseMoveEvent(QMouseEvent* event) {
  NoteMousePosition(event->position().toPoint());
  if (dragging_ && (event->buttons() & Qt::LeftButton)) {
    const long row = bodyRowAt(event->position().toPoint());
    if (row >= fixedRows_ && row != rowSel_) SetRowSel(row);
    return;
  }
  QTableView::mouseMoveEvent(event);
}

void CMSFlexGrid::keyPressEvent(QKeyEvent* event) {
  const bool up = event->key() == Qt::Key_Up, down = event->key() == Qt::Key_Down;
  if ((up || down) && (event->modifiers() & Qt::ShiftModifier) && selectionMode_ == flexSelectionByRow) {
    const long row = rowSel_ + (down ? 1 : -1);
    if (row >= fixedRows_ && row < model_->rows()) {
      SetRowSel(row);
      scrollTo(indexOf(row, col_));
    }
    return;
  }
  QTableView::keyPressEvent(event);
}

void CMSFlexGrid::mouseReleaseEvent(QMouseEvent* event) {
  NoteMousePosition(event->position().toPoint());
  dragging_ = false;
  QTableView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint())) emit Click();
}

void CMSFlexGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  NoteMousePosition(event->position().toPoint());
  QTableView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit DblClick();
}

void CMSFlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (settingCurrent_ || !current.isValid()) return;
  const long row = current.row() + headerRows();
  const long col = current.column();
  // The current cell is never a fixed one: a click on a fixed column keeps
  // the column and takes the row.
  row_ = std::max(row, fixedRows_);
  rowSel_ = row_;
  if (col >= fixedCols_) col_ = col;
  viewport()->update();
}

}  // namespace quorix::widgets
