// The window metrics the kit paints with, by their system names. The painted
// frames and the flat controls read them on every paint. They are fixed
// numbers of the classic desktop look, except the caption height, which is
// chosen so that the 20-pixel caption buttons fit inside the caption band.
// LOGPIXELSY is the screen's logical resolution (96 without a screen).
#pragma once

namespace quorix::widgets {

enum SystemMetric : int {
  SM_CXVSCROLL = 2,
  SM_CXBORDER = 5,
  SM_CYBORDER = 6,
  SM_CXDLGFRAME = 7,
  SM_CYDLGFRAME = 8,
  SM_CXFRAME = 32,
  SM_CYFRAME = 33,
  SM_CYSMCAPTION = 51,
};

// The value of a metric; 0 for one the kit does not use.
int GetSystemMetrics(int metric);

// Logical pixels per inch of the screen, vertically.
int logPixelsY();

// a * b / c rounded to the nearest integer (halves away from zero); -1 when
// c is 0.
int MulDiv(int a, int b, int c);

// The pixel height of a font of `points` points on the screen:
// MulDiv(points, LOGPIXELSY, 72).
inline int pointsToPixels(int points) { return MulDiv(points, logPixelsY(), 72); }

}  // namespace quorix::widgets
