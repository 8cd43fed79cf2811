// The two grids that show a PC's system information, shared by the network
// window's view and the System Information dialog: the tab selector (one
// column of five tabs with their icons; the current tab's text is blue) and
// the content grid, filled from a tab's content.
#pragma once

#include "Client/Quorix/inventory/system_info_tabs.h"
#include "Client/Quorix/widgets/flex_grid.h"

namespace quorix::client::views {

// The look a window gives its grids: a light yellow tab selector without
// fixed cells or highlight, a white content grid with blue fixed texts whose
// marked columns are shown merged.
void StyleTabGrid(widgets::CMSFlexGrid& tabs);
void StyleContentGrid(widgets::CMSFlexGrid& content);

// One column of five rows, 400 twips high, each with its icon on the left
// and its text on the right.
void SetupTabGrid(widgets::CMSFlexGrid& tabs, TabStyle style);

// The tab the selector's current cell names: the remembered cell's text
// turns black, the current one's blue, and it is remembered. The tab's row.
struct RememberedTab {
  long row = 0;
  long col = 0;
};
int SelectCurrentTab(widgets::CMSFlexGrid& tabs, RememberedTab& remembered);

// Clears and shapes the content grid, writes the header and every cell,
// and fits its columns (FitContentColumns).
void ShowTabContent(widgets::CMSFlexGrid& content, const TabContent& tab);

// Leaves the content grid's header as it is and one empty row below it:
// what the grid shows while no PC is chosen.
void ShowNoContent(widgets::CMSFlexGrid& content);

// Sizes the content grid's columns so that values read whole: each column
// but the last as wide as its widest text, the last over the rest of the
// grid's width (a value longer still shows whole in the cell's tip).
void FitContentColumns(widgets::CMSFlexGrid& content);
// Fits the columns again whenever the grid's visible width changes.
void KeepContentColumnsFitted(widgets::CMSFlexGrid& content);

}  // namespace quorix::client::views
