#include "Client/Quorix/widgets/dialog_painting.h"

#include <QPixmap>
#include <algorithm>
#include <new>
#include <vector>

#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/gdi_drawing.h"
#include "Client/Quorix/widgets/system_metrics.h"

namespace quorix::widgets {
namespace {

constexpr int kGradientWidth = 90;
constexpr std::size_t kRectGrowth = 100;  // the run block grows by this many rectangles
constexpr std::size_t kRectsPerBatch = 2000;  // no single region call takes more

}  // namespace

CaptionMetrics dialogCaptionMetrics() {
  return {GetSystemMetrics(SM_CYSMCAPTION), GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME)};
}

CaptionMetrics frameCaptionMetrics() {
  return {GetSystemMetrics(SM_CYSMCAPTION), GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME)};
}

void PaintDialogBackground(QPainter& dc, QSize client, const CaptionMetrics& m) {
  fillRectLTRB(dc, 0, 0, client.width() + 2 * m.fx, client.height() + 2 * m.fy, kDialogFill);
}

void PaintDialogCaption(QPainter& dc, QSize client, int windowWidth, const QString& title,
                        const CaptionMetrics& m) {
  const int W = client.width(), H = client.height();
  const int c = m.c, fx = m.fx, fy = m.fy;
  const int right = W + 2 * fx;
  const int bottom = H + c + 3 * fy;

  fillRectLTRB(dc, 0, 0, right, c + 2 * fy, kCaptionBand);
  fillRectLTRB(dc, 0, 0, fx, bottom, kCaptionBand);
  fillRectLTRB(dc, W + fx, 0, right, bottom, kCaptionBand);
  fillRectLTRB(dc, 0, H + c + 2 * fy, right, bottom, kCaptionBand);

  // The gradient picture is c + 2·fy − 2 high and copied c + fy + 1 high;
  // with a frame of 3 pixels the two agree, with a thinner one the copy stops
  // at the picture's last row.
  const QImage gradient = DrawHorzGradient(kGradientWidth, c + 2 * fy - 2, kCaptionBand, kCaptionGradientEnd);
  if (!gradient.isNull()) {
    const int rows = std::min(gradient.height(), c + fy + 1);
    dc.drawImage(QPoint(right - kGradientWidth, fy - 1), gradient, QRect(0, 0, kGradientWidth, rows));
  }

  drawCaptionTitle(dc, QRect(QPoint(fx + 5, fy), QPoint(W + fx - 1, c + 2 * fy - 1)), title, kTitleText);

  fillRectLTRB(dc, 0, 0, right, 2, kDialogBorder);
  fillRectLTRB(dc, 0, 0, 2, c + 2 * fy, kDialogBorder);
  fillRectLTRB(dc, right - 2, 0, right, c + 2 * fy, kDialogBorder);
  fillRectLTRB(dc, 0, 0, 2, bottom, kDialogBorder);
  fillRectLTRB(dc, right - 2, 0, right, bottom, kDialogBorder);
  fillRectLTRB(dc, 0, bottom - 2, right, bottom, kDialogBorder);

  drawCaptionButton(dc, IDB_CAPTION_CLOSE, QPoint(windowWidth - fx - kCaptionButtonSize, fy));
}

void drawCaptionTitle(QPainter& dc, const QRect& rect, const QString& title, std::uint32_t colour) {
  dc.save();
  QFont font = dc.font();
  font.setFamily(QStringLiteral("Verdana"));
  font.setPixelSize(pointsToPixels(8));
  dc.setFont(font);
  dc.setPen(colorRef(colour));
  dc.setBackgroundMode(Qt::TransparentMode);
  dc.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
  dc.restore();
}

bool DialogCloseButtonHit(QPoint pointInWindow, int windowWidth, const CaptionMetrics& m) {
  QRegion shape;
  if (!captionButtonRegion(IDB_CAPTION_CLOSE, QPoint(windowWidth - m.fx - kCaptionButtonSize, m.fy), shape)) {
    return false;
  }
  return shape.contains(pointInWindow);
}

void DrawControlBorder(QPainter& dc, const QRect& control, std::uint32_t colour) {
  const int left = control.left() - 1, top = control.top() - 1;
  const int right = control.left() + control.width(), bottom = control.top() + control.height();
  lineExcludingEnd(dc, {left, top}, {right, top}, colour);
  lineExcludingEnd(dc, {right, top}, {right, bottom}, colour);
  lineExcludingEnd(dc, {right, bottom}, {left, bottom}, colour);
  lineExcludingEnd(dc, {left, bottom}, {left, top}, colour);
}

QImage DrawHorzGradient(int width, int height, std::uint32_t start, std::uint32_t end) {
  if (width < 1 || height < 1) return {};
  QImage image(width, height, QImage::Format_RGB32);
  const QColor from = colorRef(start), to = colorRef(end);
  double red = from.red(), green = from.green(), blue = from.blue();
  const double stepRed = static_cast<double>(to.red() - from.red()) / width;
  const double stepGreen = static_cast<double>(to.green() - from.green()) / width;
  const double stepBlue = static_cast<double>(to.blue() - from.blue()) / width;
  for (int i = 0; i < width; ++i) {
    // Cut towards zero, as a conversion to an integer does.
    const QRgb colour = qRgb(static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue));
    for (int y = 0; y < height; ++y) reinterpret_cast<QRgb*>(image.scanLine(y))[i] = colour;
    red += stepRed;
    green += stepGreen;
    blue += stepBlue;
  }
  return image;
}

bool BitmapToRegion(const QImage& bitmap, std::uint32_t key, QRegion& region, RegionBuildStats* stats) {
  if (bitmap.isNull()) return false;
  region = QRegion();
  try {
    const QImage pixels = bitmap.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull()) return false;
    const QRgb keyRgb = colorRef(key).rgb() & 0xFFFFFF;
    RegionBuildStats counts;
    QRegion result;
    bool haveResult = false;
    std::vector<QRect> batch;
    batch.reserve(kRectGrowth);
    const auto flush = [&] {
      QRegion part;
      part.setRects(batch.data(), static_cast<int>(batch.size()));
      if (haveResult) {
        result |= part;
      } else {
        result = part;
        haveResult = true;
      }
      ++counts.batches;
      batch.clear();
    };
    const int w = pixels.width();
    for (int y = 0; y < pixels.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
      for (int x = 0; x < w; ++x) {
        const int x0 = x;
        while (x < w && (line[x] & 0xFFFFFF) != keyRgb) ++x;
        if (x == x0) continue;  // a key pixel: no run starts here
        if (batch.size() == batch.capacity()) batch.reserve(batch.capacity() + kRectGrowth);
        batch.emplace_back(x0, y, x - x0, 1);
        ++counts.runs;
        if (batch.size() == kRectsPerBatch) flush();
      }
    }
    flush();  // the last batch, also when it holds no rectangle
    region = result;
    if (stats != nullptr) *stats = counts;
    return true;
  } catch (const std::bad_alloc&) {
    region = QRegion();
    return false;
  }
}

bool captionButtonRegion(int bitmapId, QPoint topLeft, QRegion& region) {
  const QPixmap picture = loadBitmap(bitmapId);
  QRegion shape;
  if (picture.isNull() || !BitmapToRegion(picture.toImage(), kCaptionButtonKey, shape)) return false;
  region = shape.translated(topLeft);
  return true;
}

void drawCaptionButton(QPainter& dc, int bitmapId, QPoint topLeft) {
  QRegion shape;
  if (!captionButtonRegion(bitmapId, topLeft, shape) || shape.isEmpty()) return;
  dc.save();
  dc.setClipRegion(shape, Qt::IntersectClip);
  dc.drawPixmap(topLeft, loadBitmap(bitmapId));
  dc.restore();
}

}  // namespace quorix::widgets
