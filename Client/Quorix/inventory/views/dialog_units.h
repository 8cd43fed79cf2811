// The administrator windows' places in dialog units, turned into pixels by
// the window kit for the dialog font. Where "MS Sans Serif" is missing the
// narrow face nearest to it stands in, so that texts fit the places their
// dialog units give them.
#pragma once

#include <QFont>
#include <QRect>

#include "Client/Quorix/widgets/dialog_units.h"

namespace quorix::client::views {

inline QFont adminDialogFont() {
  QFont font = widgets::dialogFont();
  font.setFamilies({"MS Sans Serif", "DejaVu Sans Condensed"});
  return font;
}

inline QRect dluRect(int x, int y, int w, int h) {
  return widgets::dialogUnitsToPixels(adminDialogFont(), QRect(x, y, w, h));
}
inline int dluX(int x) { return dluRect(0, 0, x, 0).width(); }
inline int dluY(int y) { return dluRect(0, 0, 0, y).height(); }

}  // namespace quorix::client::views
