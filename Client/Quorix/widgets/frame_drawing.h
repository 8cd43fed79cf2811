// The framed panels of the notes browser and the reminders window: a band of
// w pixels along the inside of a rectangle with a 1-pixel line just inside it
// (DrawBorderFrame), and corners rounded by single pixels with two short lines
// inside each corner (DrawRoundCorners). Rectangles are (left, top, right,
// bottom) in the painter's coordinates, right and bottom excluded; lines do
// not cover their end points. Colours are COLORREF values.
#pragma once

#include <QPainter>
#include <cstdint>

namespace quorix::widgets {

void DrawBorderFrame(QPainter& dc, int left, int top, int right, int bottom, std::uint32_t band,
                     std::uint32_t line, int width);

// c1 to c4 are the four shades of the corner pixels (every caller passes one
// colour four times).
void DrawRoundCorners(QPainter& dc, int left, int top, int right, int bottom, std::uint32_t c1, std::uint32_t c2,
                      std::uint32_t c3, std::uint32_t c4, std::uint32_t line);

}  // namespace quorix::widgets
