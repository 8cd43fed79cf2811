#include "Client/Quorix/widgets/gdi_drawing.h"

#include "Client/Quorix/widgets/colorref.h"

namespace quorix::widgets {

void fillRectLTRB(QPainter& dc, int left, int top, int right, int bottom, std::uint32_t colour) {
  if (right <= left || bottom <= top) return;
  dc.fillRect(QRect(left, top, right - left, bottom - top), colorRef(colour));
}

void fillRectXYWH(QPainter& dc, int x, int y, int width, int height, std::uint32_t colour) {
  fillRectLTRB(dc, x, y, x + width, y + height, colour);
}

void lineExcludingEnd(QPainter& dc, QPoint from, QPoint to, std::uint32_t colour) {
  if (from.y() == to.y()) {
    if (from.x() == to.x()) return;
    // Leftwards lines cover from..to+1, rightwards from..to-1.
    const int first = from.x() < to.x() ? from.x() : to.x() + 1;
    const int last = from.x() < to.x() ? to.x() - 1 : from.x();
    fillRectLTRB(dc, first, from.y(), last + 1, from.y() + 1, colour);
  } else if (from.x() == to.x()) {
    const int first = from.y() < to.y() ? from.y() : to.y() + 1;
    const int last = from.y() < to.y() ? to.y() - 1 : from.y();
    fillRectLTRB(dc, from.x(), first, from.x() + 1, last + 1, colour);
  }
}

void setPixel(QPainter& dc, int x, int y, std::uint32_t colour) { fillRectLTRB(dc, x, y, x + 1, y + 1, colour); }

}  // namespace quorix::widgets
