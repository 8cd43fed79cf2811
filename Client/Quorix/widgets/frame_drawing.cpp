#include "Client/Quorix/widgets/frame_drawing.h"

#include "Client/Quorix/widgets/gdi_drawing.h"

namespace quorix::widgets {

void DrawBorderFrame(QPainter& dc, int L, int T, int R, int B, std::uint32_t band, std::uint32_t line, int w) {
  fillRectLTRB(dc, L, T, R, T + w, band);
  fillRectLTRB(dc, R - w, T + w, R, B, band);
  fillRectLTRB(dc, L, B - w, R, B, band);
  fillRectLTRB(dc, L, T, L + w, B, band);
  lineExcludingEnd(dc, {L + w, T + w}, {R - w, T + w}, line);
  lineExcludingEnd(dc, {R - w - 1, T + w}, {R - w - 1, B - w}, line);
  lineExcludingEnd(dc, {L + w, B - w - 1}, {R - w - 1, B - w - 1}, line);
  lineExcludingEnd(dc, {L + w, T + w}, {L + w, B - w - 1}, line);
}

void DrawRoundCorners(QPainter& dc, int L, int T, int R, int B, std::uint32_t c1, std::uint32_t c2,
                      std::uint32_t c3, std::uint32_t c4, std::uint32_t line) {
  // Each corner is the top-left pattern mirrored: (dx, dy) from the corner
  // pixel, with the direction of x and y per corner.
  struct Corner {
    int x, y, sx, sy;
  };
  const Corner corners[] = {{L, T, 1, 1}, {R - 1, T, -1, 1}, {R - 1, B - 1, -1, -1}, {L, B - 1, 1, -1}};
  struct Shade {
    int dx, dy;
    int shade;
  };
  const Shade pixels[] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {2, 0, 2}, {0, 2, 2}, {1, 1, 3}, {3, 0, 4}, {0, 3, 4}};
  const std::uint32_t shades[] = {0, c1, c2, c3, c4};
  for (const Corner& corner : corners) {
    for (const Shade& p : pixels) {
      setPixel(dc, corner.x + corner.sx * p.dx, corner.y + corner.sy * p.dy, shades[p.shade]);
    }
  }
  // The short lines, in order: top-left, top-right, bottom-right, bottom-left.
  lineExcludingEnd(dc, {L + 2, T + 1}, {L + 5, T + 1}, line);
  lineExcludingEnd(dc, {L + 1, T + 2}, {L + 1, T + 5}, line);
  lineExcludingEnd(dc, {R - 3, T + 1}, {R - 6, T + 1}, line);
  lineExcludingEnd(dc, {R - 2, T + 2}, {R - 2, T + 5}, line);
  lineExcludingEnd(dc, {R - 3, B - 2}, {R - 6, B - 2}, line);
  lineExcludingEnd(dc, {R - 2, B - 3}, {R - 2, B - 6}, line);
  lineExcludingEnd(dc, {L + 2, B - 2}, {L + 5, B - 2}, line);
  lineExcludingEnd(dc, {L + 1, B - 3}, {L + 1, B - 6}, line);
}

}  // namespace quorix::widgets
