// Pixel-exact drawing in the rectangle and line conventions of the kit's
// painting rules: a rectangle (left, top, right, bottom) covers the pixels
// from left to right - 1 and from top to bottom - 1; a line covers its start
// point and every pixel towards its end point, but not the end point itself.
// Colours are COLORREF values. Nothing is antialiased.
#pragma once

#include <QPainter>
#include <QPoint>
#include <cstdint>

namespace quorix::widgets {

// Fills (left, top)-(right, bottom); nothing when the rectangle is empty.
void fillRectLTRB(QPainter& dc, int left, int top, int right, int bottom, std::uint32_t colour);

// Fills the rectangle at (x, y) of the given size; nothing when empty.
void fillRectXYWH(QPainter& dc, int x, int y, int width, int height, std::uint32_t colour);

// A 1-pixel line from `from` towards `to`, end point excluded. Horizontal and
// vertical lines only; any other line draws nothing.
void lineExcludingEnd(QPainter& dc, QPoint from, QPoint to, std::uint32_t colour);

void setPixel(QPainter& dc, int x, int y, std::uint32_t colour);

}  // namespace quorix::widgets
