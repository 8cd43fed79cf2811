#include "Client/Quorix/widgets/flat_drop_painting.h"

#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/gdi_drawing.h"
#include "Client/Quorix/widgets/system_metrics.h"

namespace quorix::widgets {

QPoint flatDropArrowPosition(QSize area) {
  const int v = GetSystemMetrics(SM_CXVSCROLL), bx = GetSystemMetrics(SM_CXBORDER);
  return {area.width() + v / 2 - v - bx - 3, area.height() / 2 - 1};
}

void PaintFlatDropFrame(QPainter& dc, const QRect& area, const FlatDropColours& colours) {
  const int v = GetSystemMetrics(SM_CXVSCROLL);
  const int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
  const int L = 0, T = 0, R = area.width(), B = area.height(), H = B - T;
  dc.save();
  dc.translate(area.topLeft());
  lineExcludingEnd(dc, {L, T}, {R - 1, T}, colours.frame);
  lineExcludingEnd(dc, {R - 1, T}, {R - 1, B - 1}, colours.frame);
  lineExcludingEnd(dc, {R - 1, B - 1}, {L, B - 1}, colours.frame);
  lineExcludingEnd(dc, {L, B - 1}, {L, T}, colours.frame);

  fillRectXYWH(dc, L + 1, T + 1, R - bx - 1, by + 1, colours.band);
  fillRectXYWH(dc, R - bx - 1, T + 1, bx, B - by - 1, colours.band);
  fillRectXYWH(dc, L + 1, B - by - 2, R - bx - 1, by + 1, colours.band);
  fillRectXYWH(dc, L + 1, T + 1, bx + 1, B - by - 1, colours.band);

  lineExcludingEnd(dc, {R - v - 2 * bx, T}, {R - v - 2 * bx, B - 1}, colours.frame);
  fillRectXYWH(dc, R - v - bx, T + 1, v, H - 2, colours.button);
  dc.drawPixmap(flatDropArrowPosition(area.size()), loadBitmap(IDB_DROP_ARROW));
  dc.restore();
}

}  // namespace quorix::widgets
