#include "Client/Quorix/widgets/flat_drop_painting.h"

#include <gtest/gtest.h>

#include <QImage>

#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/pixel_expectations.h"
#include "Client/Quorix/widgets/qt_test_application.h"

namespace quorix::widgets {
namespace {

// A 120 x 22 control with the reminder dialogs' colours: the separator is
// at x 101, the button covers x 102..118 and y 1..20, the arrow starts at
// (107, 10).
TEST(FlatDropFrame, PixelsOfFrameBandSeparatorButtonAndArrow) {
  testApplication();
  constexpr std::uint32_t frame = 0xEEBAA6, band = 0xFFEFEF, button = 0xFFD5D5, untouched = 0x00FF00;
  const QImage image = paintedImage(120, 22, untouched, [&](QPainter& p) {
    PaintFlatDropFrame(p, QRect(0, 0, 120, 22), {frame, band, button});
  });
  const QImage arrow = loadBitmap(IDB_DROP_ARROW).toImage();
  expectPixels(image, {
      {"frame top-left", 0, 0, frame},
      {"frame bottom-right", 119, 21, frame},
      {"frame bottom", 60, 21, frame},
      {"band top, first row", 60, 1, band},
      {"band top, second row", 60, 2, band},
      {"band bottom", 60, 20, band},
      {"band left", 2, 10, band},
      {"inside the band", 3, 10, untouched},
      {"separator", 101, 10, frame},
      {"separator over the band", 101, 1, frame},
      {"separator stops above the frame's last row", 101, 21, frame},
      {"button", 104, 3, button},
      {"button over the right band", 118, 10, button},
      {"arrow tip row", 107, 10, toColorRef(arrow.pixelColor(0, 0))},
      {"arrow ground", 107, 13, toColorRef(arrow.pixelColor(0, 3))},
      {"arrow point", 110, 13, toColorRef(arrow.pixelColor(3, 3))},
      {"text area", 50, 10, untouched},
  });
  EXPECT_NE(arrow.pixel(0, 0), arrow.pixel(0, 3)) << "the triangle stands out from its ground";
}

}  // namespace
}  // namespace quorix::widgets
