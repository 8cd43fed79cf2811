#include "Client/Quorix/widgets/bitmaps.h"

#include <gtest/gtest.h>

#include <QImage>

#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/qt_test_application.h"

namespace quorix::widgets {
namespace {

struct PictureCase {
  int id;
  int width;
  int height;
};

TEST(Bitmaps, MenuPicturesHaveTheirSizesAndAGreyBackgroundToMap) {
  testApplication();
  const PictureCase cases[] = {{382, 16, 15}, {174, 16, 16}, {294, 12, 16}, {235, 15, 14}, {192, 16, 16},
                               {203, 16, 16}, {194, 15, 16}, {167, 15, 14}, {132, 16, 16}, {222, 16, 16},
                               {144, 16, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const QPixmap picture = loadBitmap(c.id);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(c.width, c.height));
    const QImage mapped = mappedBitmap(c.id, 0xC0C0C0, 0x00FF00).toImage();
    int mappedPixels = 0, greyLeft = 0;
    for (int y = 0; y < mapped.height(); ++y) {
      for (int x = 0; x < mapped.width(); ++x) {
        mappedPixels += mapped.pixelColor(x, y) == colorRef(0x00FF00);
        greyLeft += mapped.pixelColor(x, y) == colorRef(0xC0C0C0);
      }
    }
    EXPECT_GT(mappedPixels, 0);
    EXPECT_EQ(greyLeft, 0);
  }
  EXPECT_TRUE(loadBitmap(12345).isNull());
}

TEST(Bitmaps, TrayIconsDifferByState) {
  testApplication();
  const QImage connected = trayIcon(IDI_CONNECTED).pixmap(16, 16).toImage();
  const QImage detecting = trayIcon(IDI_DETECTING).pixmap(16, 16).toImage();
  const QImage synchronised = trayIcon(IDI_SYNCHRONISED).pixmap(16, 16).toImage();
  EXPECT_FALSE(connected.isNull());
  EXPECT_NE(connected, detecting);
  EXPECT_NE(connected, synchronised);
}

}  // namespace
}  // namespace quorix::widgets
