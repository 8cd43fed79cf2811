// Dialog layouts are given in dialog units of the dialog's font: a quarter
// of the font's average character width across, an eighth of its height
// down. These helpers turn them into pixels for a font.
#pragma once

#include <QFont>
#include <QRect>

namespace quorix::widgets {

// The font the client's dialogs are laid out in: "MS Sans Serif" at 8
// points (the desktop's nearest face when that one is missing).
QFont dialogFont();

// A rectangle (x, y, width, height in dialog units) in pixels.
QRect dialogUnitsToPixels(const QFont& font, const QRect& units);

}  // namespace quorix::widgets
