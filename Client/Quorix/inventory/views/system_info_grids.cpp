#include "Client/Quorix/inventory/views/system_info_grids.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>
#include <vector>

#include "Client/Quorix/inventory/views/admin_pictures.h"
#include "Client/Quorix/records/cp1252_text.h"

namespace quorix::client::views {
namespace {

constexpr int kTabIcons[kTabCount] = {IDI_TAB_GENERAL, IDI_TAB_DRIVES, IDI_TAB_PRINTERS, IDI_TAB_DEVICES,
                                      IDI_TAB_SOFTWARE};
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kGridTextBlack = 0x000000;
// A cell's padding on both sides of its text, and its grid line.
constexpr int kCellMargins = 7;

}  // namespace

void StyleTabGrid(widgets::CMSFlexGrid& tabs) {
  tabs.SetFixedRows(0);
  tabs.SetFixedCols(0);
  tabs.SetBackColor(0xE1FFFF);  // red 255, green 255, blue 225
  tabs.SetHighLight(widgets::flexHighlightNever);
  tabs.SetScrollBars(widgets::flexScrollBarNone);
  tabs.SetGridColor(0xE1FFFF);
}

void StyleContentGrid(widgets::CMSFlexGrid& content) {
  content.SetBackColor(0xFFFFFF);
  content.SetForeColorFixed(kBlue);
  content.SetMergeCells(widgets::flexMergeFree);
}

void SetupTabGrid(widgets::CMSFlexGrid& tabs, TabStyle style) {
  tabs.SetCols(1);
  tabs.SetRows(kTabCount);
  tabs.SetRowHeightMin(400);
  tabs.SetColWidth(0, TabSelectorWidthTwips(style));
  for (int r = 0; r < kTabCount; ++r) {
    tabs.SetRow(r);
    tabs.SetCol(0);
    tabs.SetPictureType(widgets::flexPictureColor);
    tabs.SetCellAlignment(widgets::flexAlignRightCenter);
    tabs.SetCellPictureAlignment(widgets::flexAlignLeftCenter);
    tabs.SetCellPicture(adminPicture(kTabIcons[r]));
    tabs.SetText(TabSelectorText(r, style));
  }
}

int SelectCurrentTab(widgets::CMSFlexGrid& tabs, RememberedTab& remembered) {
  const long row = tabs.GetRow();
  const long col = tabs.GetCol();
  tabs.SetRow(remembered.row);
  tabs.SetCol(remembered.col);
  tabs.SetCellForeColor(kGridTextBlack);
  remembered = {row, col};
  tabs.SetRow(row);
  tabs.SetCol(col);
  tabs.SetCellForeColor(kBlue);
  return static_cast<int>(row);
}

void ShowTabContent(widgets::CMSFlexGrid& content, const TabContent& tab) {
  content.SetRedraw(false);
  for (int i = 0; i < tab.clears; ++i) content.Clear();
  if (tab.userResizesColumns) {
    content.SetAllowUserResizing(*tab.userResizesColumns ? widgets::flexResizeColumns : widgets::flexResizeNone);
  }
  content.SetCols(tab.cols);
  content.SetRows(tab.rows);
  if (tab.rowHeightMinTwips) content.SetRowHeightMin(*tab.rowHeightMinTwips);
  content.SetFixedRows(tab.fixedRows);
  content.SetFixedCols(tab.fixedCols);
  content.SetFormatString(QString::fromLocal8Bit(tab.formatString));
  for (const GridCell& cell : tab.cells) {
    content.SetTextArray(cell.row * content.GetCols() + cell.col, client::fromCp1252(cell.text));
  }
  for (long c = 0; c < content.GetCols(); ++c) content.SetMergeCol(c, c == 0 && tab.mergeFirstColumn);
  FitContentColumns(content);
  content.SetRedraw(true);
}

void ShowNoContent(widgets::CMSFlexGrid& content) {
  content.SetRedraw(false);
  const long headerRows = content.GetFixedRows() > 0 ? 1 : 0;
  content.SetRows(headerRows + 1);
  for (long c = 0; c < content.GetCols(); ++c) content.SetTextMatrix(headerRows, c, QString());
  content.SetRedraw(true);
}

void FitContentColumns(widgets::CMSFlexGrid& content) {
  // The widths of the header's blanks are narrower than text: a column sized
  // by its title may be narrower or wider than its texts. Each column but the
  // last takes what its widest text needs, the last (the values) the rest of
  // the grid's width; a value longer than that shows whole in the cell's tip.
  // Texts are measured as the grid draws them, left-aligned: leading blanks
  // take room, the blanks that pad a title at its end do not show.
  QFont bold = content.font();
  bold.setBold(true);
  const QFontMetrics boldMetrics(bold);
  const QFontMetrics plainMetrics(content.font());
  const long cols = content.GetCols();
  if (cols == 0) return;
  const auto textWidth = [&](long r, long c) {
    QString text = content.GetTextMatrix(r, c);
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    if (text.trimmed().isEmpty()) return 0;
    return (content.LookOf(r, c).bold ? boldMetrics : plainMetrics).horizontalAdvance(text) + kCellMargins;
  };
  std::vector<int> needs;
  for (long c = 0; c < cols; ++c) {
    int need = 2 * kCellMargins;
    for (long r = 0; r < content.GetRows(); ++r) need = std::max(need, textWidth(r, c));
    needs.push_back(need);
  }
  int used = 0;
  for (long c = 0; c + 1 < cols; ++c) used += needs[static_cast<std::size_t>(c)];
  needs.back() = std::max(content.viewport()->width() - used, std::max(2 * kCellMargins, textWidth(0, cols - 1)));
  for (long c = 0; c < cols; ++c) content.SetColWidth(c, content.pixelsToTwipsX(needs[static_cast<std::size_t>(c)]));
}

namespace {

// Refits the content grid's columns when its viewport changes width.
class ColumnFitter : public QObject {
 public:
  explicit ColumnFitter(widgets::CMSFlexGrid& content) : QObject(&content), content_(content) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      const auto* resize = static_cast<QResizeEvent*>(event);
      if (resize->size().width() != resize->oldSize().width()) FitContentColumns(content_);
    }
    return false;
  }

 private:
  widgets::CMSFlexGrid& content_;
};

}  // namespace

void KeepContentColumnsFitted(widgets::CMSFlexGrid& content) {
  content.viewport()->installEventFilter(new ColumnFitter(content));
}

}  // namespace quorix::client::views
