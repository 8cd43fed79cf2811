// The tip window's geometry and painting, apart from the window: the size of
// the window around a content size, where its rich text sits, how it keeps
// on the desktop, the search for the narrowest content width that keeps the
// content's smallest height, and the painting of the body, border and shadow.
#pragma once

#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>

namespace quorix::widgets {

enum TipStyleFlag : std::uint32_t {
  TIPS_NOAUTOHIDE = 0x00000001,  // the tip stays until the pointer leaves, a click or a key
  TIPS_SHADOW = 0x00010000,
  TIPS_BALLOON = 0x00020000,     // a rounded body
};

struct TipFrame {
  std::uint32_t style = 0;
  int marginLeft = 1, marginTop = 1, marginRight = 1, marginBottom = 1;
  int borderWidth = 1;
  int cornerWidth = 16, cornerHeight = 16;
};

// The window's size for a content of `content` pixels.
QSize tipWindowSize(QSize content, const TipFrame& frame);
// The rich text's place and size in the window.
QRect tipTextRect(QSize content, const TipFrame& frame);
// The window's place for a tip of `size` at `position`: moved up by its
// height + 16 when it would pass the desktop's bottom, left by its width + 3
// when it would pass the desktop's right edge.
QPoint fitTipToDesktop(QPoint position, QSize size, const QRect& desktop);
// The window's place for a tip of `size` that must leave `clear` (the thing
// it tells about, a tray icon) uncovered: below it when `clear` lies in the
// desktop's upper half, else above it, or on the other side when that side
// has no room, and never past the desktop's edge there (off a panel that
// holds `clear`); its left edge 3 pixels right of `anchor`, moved left to
// stay on the desktop.
QPoint placeTipClearOf(QPoint anchor, QSize size, const QRect& clear, const QRect& desktop);

// The content size of a tool: widths from the desktop's width down by 100
// (to no less than 100), then from the best of those down by 10 (to no less
// than 10), keeping the narrowest width whose height is still the height of
// the widest; the height is one more than measured. A result wider than
// `maxWidth` becomes `maxWidth` wide and as high as the content measures
// there. `heightAt` measures the content's height at a width.
QSize searchTipContentSize(int desktopWidth, int maxWidth, const std::function<int(int)>& heightAt);

// Paints the body, border and shadow over a window of the given size.
void PaintTipWindow(QPainter& dc, QSize window, const TipFrame& frame, std::uint32_t borderColour,
                    std::uint32_t background);

}  // namespace quorix::widgets
