#include "Client/Quorix/widgets/hover_bitmap_button.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <memory>

#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::widgets {
namespace {

// The OK picture's green tick, drawn at the left of the button.
bool hasGreenTick(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < 30; ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.green() > 0x70 && c.red() < 0x40 && c.blue() < 0x40) return true;
    }
  return false;
}

class HoverButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    holder_ = std::make_unique<QWidget>();
    QWidget& parent_ = *holder_;
    parent_.resize(200, 100);
    button_ = new CHoverBitmapButton("OK", &parent_);
    button_->setGeometry(10, 10, 80, 26);
    other_ = new QPushButton("x", &parent_);
    other_->setGeometry(100, 10, 40, 26);
    parent_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent_));
    other_->setFocus();
  }
  void enter() {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(15, 15));
    QApplication::sendEvent(button_, &e);
  }
  void leave() {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(button_, &e);
  }
  std::unique_ptr<QWidget> holder_;
  CHoverBitmapButton* button_ = nullptr;
  QPushButton* other_ = nullptr;
};

TEST_F(HoverButtonTest, PointerOverMakesItHotAndLeavingMakesItIdle) {
  EXPECT_EQ(button_->frameState(), CHoverBitmapButton::Idle);
  enter();
  EXPECT_EQ(button_->frameState(), CHoverBitmapButton::Hot);
  EXPECT_TRUE(button_->highlighted());
  EXPECT_TRUE(button_->hasHoverTracking());
  leave();
  EXPECT_EQ(button_->frameState(), CHoverBitmapButton::Idle);
  EXPECT_FALSE(button_->highlighted());
  EXPECT_FALSE(button_->hasHoverTracking());
}

TEST_F(HoverButtonTest, PressOnUnfocusedButtonFocusesItPressedAndReleaseClicksOnce) {
  QSignalSpy clicks(button_, &QAbstractButton::clicked);
  QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_TRUE(button_->hasFocus());
  EXPECT_TRUE(button_->held());
  EXPECT_EQ(button_->frameState(), CHoverBitmapButton::Pressed);
  QTest::mouseRelease(button_, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(button_->frameState(), CHoverBitmapButton::Hot);
  EXPECT_FALSE(button_->held());
}

TEST_F(HoverButtonTest, FocusLossReturnsToIdle) {
  button_->setFocus();
  EXPECT_EQ(button_->frameState(), CHoverBitmapButton::Hot);
  other_->setFocus();
  EXPECT_EQ(button_->frameState(), CHoverBitmapButton::Idle);
}

TEST_F(HoverButtonTest, FlatLookIdleFrameIsPaleBlue) {
  button_->SetFlatLook(true);
  const QImage image = button_->grab().toImage();
  EXPECT_EQ(image.pixelColor(0, 0), colorRef(CHoverBitmapButton::kFlatIdleFrame));
  enter();
  EXPECT_EQ(button_->grab().toImage().pixelColor(0, 0), colorRef(CHoverBitmapButton::kFlatActiveFrame));
}

TEST_F(HoverButtonTest, DisabledButtonShowsItsDisabledPictureOrNone) {
  ASSERT_TRUE(button_->SetBitmapPosition(1).LoadBitmaps(IDB_BUTTON_OK, IDB_BUTTON_OK, 0, 0xFFFFFF));
  const QImage enabled = button_->grab().toImage();
  button_->setEnabled(false);
  const QImage disabled = button_->grab().toImage();
  // The tick drawn at the left in green is gone without a disabled picture.
  EXPECT_TRUE(hasGreenTick(enabled));
  EXPECT_FALSE(hasGreenTick(disabled));
  EXPECT_FALSE(button_->LoadBitmaps(4242));
}

TEST_F(HoverButtonTest, DrawnPicturesAreShownAsTheyAre) {
  QPixmap magenta(12, 12);
  magenta.fill(QColor(0xFF, 0x00, 0xFF));
  EXPECT_FALSE(button_->LoadBitmaps(QPixmap()));
  ASSERT_TRUE(button_->SetBitmapPosition(1).LoadBitmaps(magenta, magenta, magenta));
  const QImage shown = button_->grab().toImage();
  int found = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) found += shown.pixelColor(x, y) == QColor(0xFF, 0x00, 0xFF) ? 1 : 0;
  }
  EXPECT_EQ(found, 144);  // no colour mapped
}

TEST_F(HoverButtonTest, CheckedToolKeepsThePressedFrame) {
  button_->toolLook = 2;
  button_->checked = true;
  ASSERT_TRUE(button_->LoadBitmaps(IDB_NEW_NOTE));
  const QImage image = button_->grab().toImage();
  EXPECT_EQ(image.pixelColor(0, 0).rgb(), button_->palette().color(QPalette::Dark).rgb());
}

TEST_F(HoverButtonTest, ToolTakesItsCallersPictureAndShowsItWithoutAFrameWhenIdle) {
  button_->setText(QString());
  button_->toolLook = 2;
  button_->setGeometry(10, 10, 23, 22);
  QPixmap picture(23, 22);
  picture.fill(colorRef(0x00FF00));
  {
    QPainter p(&picture);
    p.fillRect(4, 4, 15, 14, colorRef(0x0000FF));
  }
  ASSERT_TRUE(button_->LoadBitmaps(picture));
  QImage image = button_->grab().toImage();
  EXPECT_EQ(toColorRef(image.pixelColor(0, 0)), 0x00FF00u);  // no frame over the picture
  EXPECT_EQ(toColorRef(image.pixelColor(10, 10)), 0x0000FFu);
  button_->checked = true;
  image = button_->grab().toImage();
  EXPECT_EQ(image.pixelColor(0, 0).rgb(), button_->palette().color(QPalette::Dark).rgb());
  EXPECT_EQ(toColorRef(image.pixelColor(10, 10)), 0x0000FFu);
  EXPECT_FALSE(button_->LoadBitmaps(QPixmap()));  // no normal picture: refused
}

int pixelsOf(const QImage& image, std::uint32_t colour) {
  int found = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) found += toColorRef(image.pixelColor(x, y)) == colour ? 1 : 0;
  }
  return found;
}

TEST_F(HoverButtonTest, BitmapPositionReadsBackWhatWasSet) {
  EXPECT_EQ(button_->GetBitmapPosition(), 0);
  for (int position : {1, 2, 3, 0}) {
    EXPECT_EQ(&button_->SetBitmapPosition(position), button_);
    EXPECT_EQ(button_->GetBitmapPosition(), position);
  }
}

TEST_F(HoverButtonTest, PlainPicturesKeepTheirGreyAndOthersMapIt) {
  // A picture with a grey border round a blue square.
  QPixmap drawn(12, 12);
  drawn.fill(colorRef(0xC0C0C0));
  {
    QPainter p(&drawn);
    p.fillRect(3, 3, 6, 6, colorRef(0xFF0000));
  }
  ASSERT_GT(pixelsOf(loadBitmap(IDB_BUTTON_CANCEL).toImage(), 0xC0C0C0), 0);
  struct Case {
    const char* name;
    bool plain;
    bool byId;
    bool greyShown;
  } cases[] = {
      {"drawn, mapped", false, false, false},
      {"drawn, plain", true, false, true},
      {"by id, mapped", false, true, false},
      {"by id, plain", true, true, true},
  };
  button_->setText(QString());
  button_->SetBitmapPosition(1);
  for (const Case& c : cases) {
    EXPECT_EQ(&button_->SetPlainBitmaps(c.plain), button_) << c.name;
    EXPECT_EQ(button_->plainBitmaps(), c.plain) << c.name;
    const bool loaded = c.byId ? button_->LoadBitmaps(IDB_BUTTON_CANCEL, 0, 0, 0x00FF00)
                               : button_->LoadBitmaps(drawn, {}, {}, 0x00FF00);
    ASSERT_TRUE(loaded) << c.name;
    const QImage shown = button_->grab().toImage();
    EXPECT_EQ(pixelsOf(shown, 0xC0C0C0) > 0, c.greyShown) << c.name;
    EXPECT_EQ(pixelsOf(shown, 0x00FF00) > 0, !c.greyShown) << c.name;
  }
  // Without a colour asked for, grey becomes the button's face.
  button_->SetPlainBitmaps(false);
  ASSERT_TRUE(button_->LoadBitmaps(drawn));
  EXPECT_EQ(pixelsOf(button_->grab().toImage(), 0xC0C0C0), 0);
}

TEST_F(HoverButtonTest, AMissingPictureFailsTheLoadAndKeepsWhatCameBefore) {
  struct Case {
    const char* name;
    bool plain;
    int normal, hot, disabled;
    bool normalShown;
  } cases[] = {
      {"missing normal", false, 4242, 0, 0, false},
      {"missing hot", false, IDB_BUTTON_OK, 4242, 0, true},
      {"missing disabled", true, IDB_BUTTON_OK, IDB_BUTTON_OK, 4242, true},
      {"missing normal, plain", true, 4242, IDB_BUTTON_OK, 0, false},
  };
  button_->SetBitmapPosition(1);
  for (const Case& c : cases) {
    ASSERT_TRUE(button_->SetPlainBitmaps(false).LoadBitmaps(IDB_BUTTON_OK)) << c.name;
    button_->SetPlainBitmaps(c.plain);
    EXPECT_FALSE(button_->LoadBitmaps(c.normal, c.hot, c.disabled)) << c.name;
    EXPECT_EQ(hasGreenTick(button_->grab().toImage()), c.normalShown) << c.name;
  }
}

TEST_F(HoverButtonTest, PlainAndMappedButtonsSideBySide) {
  holder_->resize(260, 90);
  QPalette face = holder_->palette();
  face.setColor(QPalette::Window, colorRef(0xF7DFD6));
  holder_->setPalette(face);
  holder_->setAutoFillBackground(true);
  button_->setText(QStringLiteral("Mapped"));
  button_->setGeometry(10, 10, 110, 26);
  button_->SetBitmapPosition(1).SetFlatLook(true);
  ASSERT_TRUE(button_->LoadBitmaps(IDB_BUTTON_CANCEL, IDB_BUTTON_CANCEL, IDB_BUTTON_CANCEL, 0xF7DFD6));
  auto* plain = new CHoverBitmapButton(QStringLiteral("Plain"), holder_.get());
  plain->setGeometry(130, 10, 110, 26);
  plain->SetPlainBitmaps(true).SetBitmapPosition(1).SetFlatLook(true);
  ASSERT_TRUE(plain->LoadBitmaps(IDB_BUTTON_CANCEL, IDB_BUTTON_CANCEL, IDB_BUTTON_CANCEL));
  plain->show();
  other_->move(10, 50);
  EXPECT_GT(pixelsOf(plain->grab().toImage(), 0xC0C0C0), 0);
  EXPECT_EQ(pixelsOf(button_->grab().toImage(), 0xC0C0C0), 0);
  EXPECT_TRUE(saveScreenshot(*holder_, QStringLiteral("hover_bitmap_button_plain")));
}

}  // namespace
}  // namespace quorix::widgets
