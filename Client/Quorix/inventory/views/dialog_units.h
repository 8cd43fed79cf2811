// Positions given in dialog units of an 8-point dialog font, turned into
// pixels: a horizontal unit is 1.5 pixels, a vertical one 1.625.
#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>

namespace quorix::client::views {

constexpr int dluX(int x) { return x * 3 / 2; }
constexpr int dluY(int y) { return y * 13 / 8; }
inline QRect dluRect(int x, int y, int w, int h) { return QRect(dluX(x), dluY(y), dluX(w), dluY(h)); }

// The 8-point dialog font, or the narrow face closest to it, so that texts
// fit the places their dialog units give them.
inline QFont dialogFont(const QWidget& widget) {
  QFont font = widget.font();
  font.setFamilies({"MS Sans Serif", "DejaVu Sans Condensed"});
  font.setPixelSize(11);
  return font;
}

}  // namespace quorix::client::views
