// The painted look of the client's dialogs and frames, as functions that draw
// on any QPainter (a window or an image): the light-blue client area, the
// white caption band with its short gradient, the Verdana title, the 2-pixel
// blue border and the circular close button, the 1-pixel border around chosen
// controls, the horizontal gradient that every painted caption shares, and the
// region of a picture's non-key pixels that shapes caption buttons and
// windows.
//
// Geometry, for a client area of W x H and the caption metrics (c, fx, fy):
// the window is (W + 2·fx) x (H + c + 3·fy); the client area starts at
// (fx, c + 2·fy); the close button's 20 x 20 square at (window width − fx − 20,
// fy). Colours are COLORREF values (0x00BBGGRR).
#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QSize>
#include <QString>
#include <cstdint>

namespace quorix::widgets {

inline constexpr std::uint32_t kDialogFill = 0xF7DFD6;       // client area; static controls' brush
inline constexpr std::uint32_t kEditFill = 0xFFEFEF;         // edit controls and buttons
inline constexpr std::uint32_t kCaptionBand = 0xFFFFFF;      // caption band and frame strips
inline constexpr std::uint32_t kCaptionGradientEnd = 0xF7D3C6;
inline constexpr std::uint32_t kTitleText = 0xC65D21;        // title; static controls' text
inline constexpr std::uint32_t kEditText = 0x7F007F;         // edit controls' and buttons' text
inline constexpr std::uint32_t kDialogBorder = 0xE39976;     // the 2-pixel border
inline constexpr std::uint32_t kControlBorder = 0xEEBAA6;    // 1-pixel border around chosen controls
inline constexpr std::uint32_t kCaptionButtonKey = 0x0000FF; // outside the caption buttons' circle

inline constexpr int kCaptionButtonSize = 20;

struct CaptionMetrics {
  int c;   // caption height
  int fx;  // frame width
  int fy;  // frame height
};

// SM_CYSMCAPTION with the dialog frame (SM_CXDLGFRAME, SM_CYDLGFRAME).
CaptionMetrics dialogCaptionMetrics();
// SM_CYSMCAPTION with the sizing frame (SM_CXFRAME, SM_CYFRAME).
CaptionMetrics frameCaptionMetrics();

// Fills the client area (origin at the painter's origin) widened to the
// right by 2·fx and downwards by 2·fy with 0xF7DFD6.
void PaintDialogBackground(QPainter& dc, QSize client, const CaptionMetrics& m);

// Paints the caption band, frame strips, gradient, title, border and close
// button, in window coordinates. `windowWidth` places the close button.
void PaintDialogCaption(QPainter& dc, QSize client, int windowWidth, const QString& title,
                        const CaptionMetrics& m);

// Writes a caption's title: single line, vertically centred, in Verdana of
// 8 points, transparent, in the colour; the painter's state is kept.
void drawCaptionTitle(QPainter& dc, const QRect& rect, const QString& title, std::uint32_t colour);

// True when the point (window coordinates) lies inside the close button's
// circle; false also when the button's shape cannot be built.
bool DialogCloseButtonHit(QPoint pointInWindow, int windowWidth, const CaptionMetrics& m);

// A 1-pixel rectangle in the colour one pixel outside `control` (its
// rectangle in the painter's coordinates).
void DrawControlBorder(QPainter& dc, const QRect& control, std::uint32_t colour);

// A width x height picture of the left-to-right gradient: column i has the
// start colour plus i steps of (end − start) / width per channel, cut to
// whole numbers; the first column is the start colour, the last one stops a
// step short of the end colour. A null image when either size is below 1.
QImage DrawHorzGradient(int width, int height, std::uint32_t start, std::uint32_t end);

// How BitmapToRegion built its region (for tests of the batching).
struct RegionBuildStats {
  int runs = 0;     // horizontal runs of non-key pixels
  int batches = 0;  // regions made and combined, each of at most 2000 runs
};

// The region of every pixel whose colour differs from the key colour, in the
// picture's coordinates, built from one rectangle per horizontal run and
// combined in batches of at most 2000 rectangles. Returns false, leaving
// `region` untouched, for a null picture; otherwise `region` holds the result
// (empty when every pixel is the key colour) and the result is true.
bool BitmapToRegion(const QImage& bitmap, std::uint32_t key, QRegion& region, RegionBuildStats* stats = nullptr);

// The shape of a caption button picture (328, 339, 340) moved to `topLeft`;
// false when the picture is missing.
bool captionButtonRegion(int bitmapId, QPoint topLeft, QRegion& region);

// Copies a caption button picture to `topLeft`, clipped to its shape; nothing
// when the shape cannot be built.
void drawCaptionButton(QPainter& dc, int bitmapId, QPoint topLeft);

}  // namespace quorix::widgets
