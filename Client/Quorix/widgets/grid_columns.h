// Column widths of the client's grids that show each column's text whole
// where the grid has room for it: width moves from columns wider than their
// text to columns that would cut it, and the widths keep their sum. Plain
// arithmetic, without Qt, shared by every list that fits its columns.
#pragma once

#include <cstddef>
#include <vector>

namespace quorix::widgets {

// Which columns give width and how it is shared among those that need it.
struct ColumnFitRule {
  // Columns from this one on may give up their spare width (the last
  // column alone when it is the last index), in proportion to it.
  std::size_t firstGiver = 0;
  // True: the columns that cut their text are served from the first on,
  // each its whole shortfall while width remains. False: each receives its
  // whole shortfall when the width given covers every shortfall, else a
  // share in proportion to its shortfall.
  bool servedInOrder = false;
};

// The widths (any unit) with width moved as the rule says from columns with
// room (`widths` above `needed`) to columns that cut (`widths` below
// `needed`), never taking a giver below its own need. With nothing cut, no
// room anywhere, or lists of different lengths, the widths come back
// unchanged.
std::vector<int> FitColumnWidths(const std::vector<int>& widths, const std::vector<int>& needed,
                                 ColumnFitRule rule = {});

}  // namespace quorix::widgets
