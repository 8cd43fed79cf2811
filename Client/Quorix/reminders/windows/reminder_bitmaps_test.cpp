// The reminder windows' pictures: their sizes, the key colours that cut the
// round tool buttons and the close glyph, and the states that differ.
#include "Client/Quorix/reminders/windows/reminder_bitmaps.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/dialog_painting.h"
#include "Client/Quorix/widgets/qt_test_application.h"

namespace quorix::reminders::windows {
namespace {

using widgets::colorRef;
using widgets::toColorRef;

class ReminderBitmapsTest : public ::testing::Test {
 protected:
  void SetUp() override { widgets::testApplication(); }
};

TEST_F(ReminderBitmapsTest, EveryPictureHasItsSize) {
  struct Case {
    int id;
    int width;
    int height;
  } cases[] = {{IDB_TYPE_TREE_BACKGROUND, 156, 140}, {IDB_SET_RECURRENCE, 20, 20}, {IDB_SET_ACTION, 20, 20},
               {IDI_REMINDER_FIRED, 32, 32},         {IDI_REMINDER_RECURRING, 32, 32},
               {IDB_ALARM_CLOSE, 18, 17},            {IDB_ALARM_CLOCK, 31, 32},
               {IDB_NEW_TYPE, 34, 32},               {IDB_DELETE_TYPE_PRESSED, 34, 32},
               {IDB_NEW_REMINDER, 34, 32},           {IDB_MODIFY_REMINDER_HOVER, 34, 32},
               {IDB_DELETE_REMINDER_PRESSED, 34, 32}};
  for (const Case& c : cases) {
    const QPixmap picture = loadReminderBitmap(c.id);
    EXPECT_EQ(picture.size(), QSize(c.width, c.height)) << c.id;
    EXPECT_EQ(reminderBitmapSize(c.id), QSize(c.width, c.height)) << c.id;
  }
  for (int unknown : {0, 328, 354, 419}) {
    EXPECT_TRUE(loadReminderBitmap(unknown).isNull()) << unknown;
    EXPECT_TRUE(reminderBitmapSize(unknown).isEmpty()) << unknown;
  }
  EXPECT_EQ(reminderIcon(IDI_REMINDER_RECURRING, 16).size(), QSize(16, 16));
  EXPECT_TRUE(reminderIcon(IDB_ALARM_CLOCK, 16).isNull());
  EXPECT_TRUE(reminderIcon(IDI_REMINDER_FIRED, 0).isNull());
}

// Each tool button is a disc on pure blue: its corners are the key, its
// middle is not, and the region the key leaves holds the middle only.
TEST_F(ReminderBitmapsTest, ToolButtonsAreDiscsOnTheKeyAndTheirStatesDiffer) {
  const int triples[][3] = {{IDB_NEW_TYPE, IDB_NEW_TYPE_HOVER, IDB_NEW_TYPE_PRESSED},
                            {IDB_MODIFY_TYPE, IDB_MODIFY_TYPE_HOVER, IDB_MODIFY_TYPE_PRESSED},
                            {IDB_DELETE_TYPE, IDB_DELETE_TYPE_HOVER, IDB_DELETE_TYPE_PRESSED},
                            {IDB_NEW_REMINDER, IDB_NEW_REMINDER_HOVER, IDB_NEW_REMINDER_PRESSED},
                            {IDB_MODIFY_REMINDER, IDB_MODIFY_REMINDER_HOVER, IDB_MODIFY_REMINDER_PRESSED},
                            {IDB_DELETE_REMINDER, IDB_DELETE_REMINDER_HOVER, IDB_DELETE_REMINDER_PRESSED}};
  QImage previousNormal;
  for (const auto& ids : triples) {
    QImage states[3];
    for (int s = 0; s < 3; ++s) {
      states[s] = loadReminderBitmap(ids[s]).toImage().convertToFormat(QImage::Format_RGB32);
      const QImage& image = states[s];
      for (const QPoint corner : {QPoint(0, 0), QPoint(33, 0), QPoint(0, 31), QPoint(33, 31)}) {
        EXPECT_EQ(toColorRef(image.pixelColor(corner)), kToolButtonKey) << ids[s];
      }
      EXPECT_NE(toColorRef(image.pixelColor(16, 15)), kToolButtonKey) << ids[s];
      QRegion shape;
      ASSERT_TRUE(widgets::BitmapToRegion(image, kToolButtonKey, shape)) << ids[s];
      EXPECT_TRUE(shape.contains(QPoint(16, 15))) << ids[s];
      EXPECT_TRUE(shape.contains(QPoint(16, 2))) << ids[s];
      EXPECT_FALSE(shape.contains(QPoint(2, 2))) << ids[s];
    }
    EXPECT_NE(states[0], states[1]) << ids[0];
    EXPECT_NE(states[0], states[2]) << ids[0];
    EXPECT_NE(states[0], previousNormal) << ids[0];
    previousNormal = states[0];
  }
}

TEST_F(ReminderBitmapsTest, CloseGlyphIsRedOnPureRedAndItsShapeLeavesTheCorners) {
  const QImage glyph = loadReminderBitmap(IDB_ALARM_CLOSE).toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(toColorRef(glyph.pixelColor(0, 0)), kCloseGlyphKey);
  EXPECT_EQ(toColorRef(glyph.pixelColor(17, 16)), kCloseGlyphKey);
  QRegion shape;
  ASSERT_TRUE(widgets::BitmapToRegion(glyph, kCloseGlyphKey, shape));
  EXPECT_FALSE(shape.contains(QPoint(1, 1)));
  EXPECT_TRUE(shape.contains(QPoint(9, 8)));
  // A red face with a white cross through its middle.
  const QColor face = glyph.pixelColor(4, 12);
  EXPECT_GT(face.red(), 150);
  EXPECT_LT(face.green(), 110);
  const QColor cross = glyph.pixelColor(9, 8);
  EXPECT_GT(cross.green(), 200);
  EXPECT_GT(cross.blue(), 200);
}

TEST_F(ReminderBitmapsTest, TreeBackgroundFadesIntoWhiteAtItsTopLeft) {
  const QImage picture = loadReminderBitmap(IDB_TYPE_TREE_BACKGROUND).toImage();
  EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_NE(picture.pixelColor(118, 100), QColor(Qt::white));  // the clock's hub
}

}  // namespace
}  // namespace quorix::reminders::windows
