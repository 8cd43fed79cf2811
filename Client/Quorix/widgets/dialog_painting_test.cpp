#include "Client/Quorix/widgets/dialog_painting.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/pixel_expectations.h"
#include "Client/Quorix/widgets/qt_test_application.h"

namespace quorix::widgets {
namespace {

constexpr std::uint32_t kSentinel = 0x00FF00;  // what the painting must leave alone
constexpr CaptionMetrics kMetrics{18, 3, 3};

std::uint32_t pixelAt(const QImage& image, int x, int y) { return toColorRef(image.pixelColor(x, y)); }

// A client area of 200 x 100: the window is 206 x 127, the client area
// starts at (3, 24), the gradient covers x 116..205 and y 2..23, and the
// close button's square is at (183, 3).
QImage paintedCaption(const QString& title = QStringLiteral("T")) {
  return paintedImage(206, 127, kSentinel,
                      [&](QPainter& p) { PaintDialogCaption(p, QSize(200, 100), 206, title, kMetrics); });
}

TEST(DialogCaption, PixelsOfBandStripsGradientAndBorder) {
  testApplication();
  const QImage image = paintedCaption();
  expectPixels(image, {
      {"top border", 100, 0, 0xE39976},
      {"top border, second row", 100, 1, 0xE39976},
      {"caption band", 60, 5, 0xFFFFFF},
      {"left border beside the caption", 1, 10, 0xE39976},
      {"left strip inside the border", 2, 60, 0xFFFFFF},
      {"right strip inside the border", 203, 60, 0xFFFFFF},
      {"right border", 204, 60, 0xE39976},
      {"bottom strip", 100, 124, 0xFFFFFF},
      {"bottom border", 100, 126, 0xE39976},
      {"gradient column 0 is white", 116, 10, 0xFFFFFF},
      {"gradient column 10", 126, 10, toColorRef(QColor(248, 250, 254))},
      {"gradient column 87", 203, 10, toColorRef(QColor(199, 212, 247))},
      {"gradient behind the close button's red corner", 183, 3, toColorRef(QColor(212, 222, 249))},
      {"client area untouched", 100, 60, kSentinel},
      {"first client row untouched", 100, 24, kSentinel},
  });
  const QImage button = loadBitmap(IDB_CAPTION_CLOSE).toImage();
  EXPECT_EQ(image.pixel(193, 13), button.pixel(10, 10)) << "the close button's centre";
}

TEST(DialogCaption, TitleIsWrittenInTheTitleColourInsideTheBand) {
  testApplication();
  const QImage image = paintedCaption(QStringLiteral("Folder Name"));
  int titlePixels = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const QColor t = colorRef(0xC65D21);
      if (std::abs(c.red() - t.red()) + std::abs(c.green() - t.green()) + std::abs(c.blue() - t.blue()) < 60) {
        ++titlePixels;
        EXPECT_TRUE(x >= 8 && x < 203 && y >= 3 && y < 24) << "title pixel outside its rectangle at " << x << "," << y;
      }
    }
  }
  EXPECT_GT(titlePixels, 10);
}

TEST(DialogCaption, BackgroundFillsTheWidenedClientArea) {
  testApplication();
  const QImage image =
      paintedImage(80, 60, kSentinel, [](QPainter& p) { PaintDialogBackground(p, QSize(50, 40), kMetrics); });
  expectPixels(image, {{"origin", 0, 0, 0xF7DFD6},
                       {"last widened pixel", 55, 45, 0xF7DFD6},
                       {"right of the widening", 56, 10, kSentinel},
                       {"below the widening", 10, 46, kSentinel}});
}

TEST(DialogCaption, CloseButtonAnswersInsideItsCircleOnly) {
  testApplication();
  const struct {
    const char* name;
    QPoint point;
    bool hit;
  } cases[] = {{"centre", {193, 13}, true},
               {"red top-left corner of the square", {183, 3}, false},
               {"red bottom-right corner", {202, 22}, false},
               {"left of the square", {150, 10}, false},
               {"just inside the circle's left edge", {184, 13}, true}};
  for (const auto& c : cases) EXPECT_EQ(DialogCloseButtonHit(c.point, 206, kMetrics), c.hit) << c.name;
}

TEST(DialogCaption, ControlBorderRunsOnePixelOutsideTheControl) {
  testApplication();
  const QImage image =
      paintedImage(40, 30, kSentinel, [](QPainter& p) { DrawControlBorder(p, QRect(10, 10, 20, 5), 0xEEBAA6); });
  expectPixels(image, {{"top-left", 9, 9, 0xEEBAA6},
                       {"top-right", 30, 9, 0xEEBAA6},
                       {"bottom-right", 30, 15, 0xEEBAA6},
                       {"bottom-left", 9, 15, 0xEEBAA6},
                       {"left edge", 9, 12, 0xEEBAA6},
                       {"inside the control", 10, 10, kSentinel},
                       {"beyond the right", 31, 9, kSentinel},
                       {"beyond the left", 8, 9, kSentinel}});
}

TEST(HorzGradient, ColumnsStepFromStartTowardsEnd) {
  testApplication();
  const QImage single = DrawHorzGradient(1, 3, 0x123456, 0xFFFFFF);
  ASSERT_EQ(single.size(), QSize(1, 3));
  EXPECT_EQ(pixelAt(single, 0, 2), 0x123456u);

  // Red from 0 to 255 over 4 columns: 63.75 per column, cut.
  const QImage ramp = DrawHorzGradient(4, 2, 0x000000, 0x0000FF);
  const int reds[] = {0, 63, 127, 191};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ramp.pixelColor(i, 0).red(), reds[i]) << "column " << i;
    EXPECT_EQ(ramp.pixel(i, 0), ramp.pixel(i, 1)) << "column " << i << " is one colour";
  }
  EXPECT_TRUE(DrawHorzGradient(0, 5, 0, 0).isNull());
  EXPECT_TRUE(DrawHorzGradient(5, 0, 0, 0).isNull());
}

// Rows of a picture: 'K' the key colour (pure red), anything else not.
QImage pictureOf(std::initializer_list<const char*> rows) {
  const int width = static_cast<int>(std::strlen(*rows.begin()));
  QImage image(width, static_cast<int>(rows.size()), QImage::Format_RGB32);
  int y = 0;
  for (const char* row : rows) {
    for (int x = 0; x < width; ++x) image.setPixelColor(x, y, row[x] == 'K' ? QColor(255, 0, 0) : QColor(0, 0, 255));
    ++y;
  }
  return image;
}

// The region of every non-key pixel, pixel by pixel.
bool sameAsPixels(const QImage& image, const QRegion& region) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const bool key = (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
      if (region.contains(QPoint(x, y)) == key) return false;
    }
  }
  return !region.contains(QPoint(image.width(), 0)) && !region.contains(QPoint(-1, 0));
}

TEST(BitmapToRegion, RunsOfNonKeyPixels) {
  testApplication();
  const struct {
    const char* name;
    QImage picture;
    int runs;
  } cases[] = {
      {"all key colour", pictureOf({"KKK", "KKK"}), 0},
      {"no key pixel: one run per row", pictureOf({"xxxx", "xxxx", "xxxx"}), 3},
      {"key in column 0 starts no empty run", pictureOf({"Kxx", "Kxx"}), 2},
      {"run reaching the right edge ends there", pictureOf({"xKxx", "xxKx"}), 4},
      {"single pixels", pictureOf({"xKxKx"}), 3},
  };
  for (const auto& c : cases) {
    QRegion region(0, 0, 99, 99);
    RegionBuildStats stats;
    ASSERT_TRUE(BitmapToRegion(c.picture, 0x0000FF, region, &stats)) << c.name;
    EXPECT_EQ(stats.runs, c.runs) << c.name;
    EXPECT_EQ(stats.batches, 1) << c.name;
    EXPECT_TRUE(sameAsPixels(c.picture, region)) << c.name;
  }
  QRegion empty;
  BitmapToRegion(pictureOf({"KK"}), 0x0000FF, empty);
  EXPECT_TRUE(empty.isEmpty());
}

TEST(BitmapToRegion, NullPictureFailsAndLeavesTheRegion) {
  testApplication();
  QRegion region(1, 2, 3, 4);
  EXPECT_FALSE(BitmapToRegion(QImage(), 0x0000FF, region));
  EXPECT_EQ(region, QRegion(1, 2, 3, 4));
}

TEST(BitmapToRegion, ManyRunsAreBuiltInBatchesOfTwoThousand) {
  testApplication();
  // A checker of 1-pixel runs: 100 x 100 pixels, 50 runs per row, 5000 runs.
  QImage checker(100, 100, QImage::Format_RGB32);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) checker.setPixelColor(x, y, (x + y) % 2 ? QColor(255, 0, 0) : QColor(0, 0, 0));
  QRegion region;
  RegionBuildStats stats;
  ASSERT_TRUE(BitmapToRegion(checker, 0x0000FF, region, &stats));
  EXPECT_EQ(stats.runs, 5000);
  EXPECT_EQ(stats.batches, 3);
  EXPECT_TRUE(sameAsPixels(checker, region));
}

TEST(CaptionButtons, PicturesAreRedOutsideTheirCircle) {
  testApplication();
  for (const int id : {IDB_CAPTION_CLOSE, IDB_CAPTION_MAXIMIZE, IDB_CAPTION_MINIMIZE}) {
    const QImage picture = loadBitmap(id).toImage();
    ASSERT_EQ(picture.size(), QSize(20, 20)) << id;
    for (const QPoint corner : {QPoint(0, 0), QPoint(19, 0), QPoint(0, 19), QPoint(19, 19)}) {
      EXPECT_EQ(picture.pixel(corner) & 0xFFFFFF, 0xFF0000u) << id;
    }
    QRegion shape;
    ASSERT_TRUE(captionButtonRegion(id, QPoint(100, 50), shape));
    EXPECT_TRUE(shape.contains(QPoint(110, 60))) << id;
    EXPECT_FALSE(shape.contains(QPoint(100, 50))) << id;
    EXPECT_TRUE(shape.boundingRect().intersects(QRect(100, 50, 20, 20)));
  }
}

}  // namespace
}  // namespace quorix::widgets
