#include "Client/Quorix/inventory/views/system_info_grids.h"

#include "Client/Quorix/inventory/views/admin_pictures.h"
#include "Client/Quorix/widgets/cp1252_text.h"

namespace quorix::client::views {
namespace {

constexpr int kTabIcons[kTabCount] = {IDI_TAB_GENERAL, IDI_TAB_DRIVES, IDI_TAB_PRINTERS, IDI_TAB_DEVICES,
                                      IDI_TAB_SOFTWARE};
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kBlack = 0x000000;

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
  tabs.SetCellForeColor(kBlack);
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
    content.SetTextArray(cell.row * content.GetCols() + cell.col, widgets::fromCp1252(cell.text));
  }
  for (long c = 0; c < content.GetCols(); ++c) content.SetMergeCol(c, c == 0 && tab.mergeFirstColumn);
  content.SetRedraw(true);
}

}  // namespace quorix::client::views
