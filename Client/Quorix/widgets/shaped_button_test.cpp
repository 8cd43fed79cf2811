#include "Client/Quorix/widgets/shaped_button.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::widgets {
namespace {

constexpr std::uint32_t kBlueKey = 0xFF0000;  // pure blue

// A round button of 34 x 32 on a pure blue square, in one colour with a
// lighter rim.
QPixmap roundPicture(const QColor& colour, bool withKey) {
  QImage image(34, 32, QImage::Format_RGB32);
  image.fill(withKey ? QColor(0, 0, 255) : colour);
  QPainter painter(&image);
  QRegion disc(QRect(2, 1, 30, 30), QRegion::Ellipse);
  painter.setClipRegion(disc);
  painter.fillRect(image.rect(), colour);
  painter.setPen(QPen(colour.lighter(150), 3));
  painter.drawEllipse(QRect(3, 2, 27, 27));
  painter.setPen(QPen(Qt::white, 3));
  painter.drawLine(11, 16, 23, 16);
  painter.drawLine(17, 10, 17, 22);
  return QPixmap::fromImage(image);
}

// The parent counts the clicks that reach it past the button.
class Form : public QWidget {
 public:
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class ShapedButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    form_ = std::make_unique<Form>();
    form_->resize(200, 60);
    QPalette palette = form_->palette();
    palette.setColor(QPalette::Window, colorRef(0xE19373));
    form_->setPalette(palette);
    form_->setAutoFillBackground(true);
    const QColor colours[] = {QColor(0x30, 0x90, 0x30), QColor(0x30, 0x60, 0xC0), QColor(0xC0, 0x40, 0x30)};
    for (int i = 0; i < 3; ++i) {
      auto* button = new CShapedButton(form_.get());
      button->setGeometry(8 + 38 * i, 2, 34, 32);
      EXPECT_TRUE(button->SetShape(roundPicture(colours[i], true).toImage(), kBlueKey));
      EXPECT_TRUE(button->LoadBitmaps(roundPicture(colours[i], true), roundPicture(colours[i].lighter(130), true),
                                      roundPicture(colours[i].darker(150), true)));
      buttons_[i] = button;
    }
    other_ = new QWidget(form_.get());
    other_->setGeometry(150, 10, 20, 20);
    other_->setFocusPolicy(Qt::StrongFocus);
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    other_->setFocus();
  }
  void TearDown() override {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  }
  void move(CShapedButton* button, QPoint point) {
    QMouseEvent move(QEvent::MouseMove, point, button->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(button, &move);
  }
  std::unique_ptr<Form> form_;
  CShapedButton* buttons_[3] = {};
  QWidget* other_ = nullptr;
  const QPoint centre_{17, 16};
  const QPoint corner_{1, 1};  // a key pixel (QTest reads (0, 0) as "the centre")
};

TEST_F(ShapedButtonTest, TheWindowIsCutToTheShape) {
  CShapedButton* button = buttons_[0];
  EXPECT_TRUE(button->mask().contains(centre_));
  EXPECT_FALSE(button->mask().contains(corner_));
  EXPECT_TRUE(button->hitRegion().contains(centre_));
  EXPECT_FALSE(button->hitRegion().contains(corner_));
  EXPECT_TRUE(saveScreenshot(*form_, QStringLiteral("shaped_button")));
  EXPECT_FALSE(button->SetShape(QImage(), kBlueKey));
}

TEST_F(ShapedButtonTest, AClickOnAKeyPixelReachesTheWindowUnderneath) {
  QSignalSpy clicks(buttons_[0], &QAbstractButton::clicked);
  QWindow* window = form_->windowHandle();
  QTest::mouseClick(window, Qt::LeftButton, {}, buttons_[0]->pos() + corner_);
  EXPECT_EQ(form_->presses, 1);
  EXPECT_EQ(clicks.count(), 0);
  QTest::mouseClick(window, Qt::LeftButton, {}, buttons_[0]->pos() + centre_);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(form_->presses, 1);
}

TEST_F(ShapedButtonTest, HoverShowsTheHoverPictureAndLeavingReleasesTheCapture) {
  CShapedButton* button = buttons_[1];
  const QRgb normal = button->grab().toImage().pixel(8, 16);
  move(button, centre_);
  EXPECT_TRUE(button->isHover());
  EXPECT_TRUE(button->isCapturing());
  EXPECT_EQ(QWidget::mouseGrabber(), button);
  const QRgb hover = button->grab().toImage().pixel(8, 16);
  EXPECT_NE(hover, normal);
  move(button, corner_);
  EXPECT_FALSE(button->isHover());
  EXPECT_FALSE(button->isCapturing());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(button->grab().toImage().pixel(8, 16), normal);
}

TEST_F(ShapedButtonTest, LeavingTheShapeWhileHeldDropsThePressedLook) {
  CShapedButton* button = buttons_[2];
  move(button, centre_);
  QTest::mousePress(button, Qt::LeftButton, {}, centre_);
  EXPECT_TRUE(button->isPressedInside());
  move(button, corner_);
  EXPECT_FALSE(button->isPressedInside());
  EXPECT_FALSE(button->isCapturing());
  QSignalSpy clicks(button, &QAbstractButton::clicked);
  QTest::mouseRelease(button, Qt::LeftButton, {}, corner_);
  EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ShapedButtonTest, AReleaseInsideClicksExactlyOnceAlsoWithTheFocus) {
  CShapedButton* button = buttons_[0];
  QSignalSpy clicks(button, &QAbstractButton::clicked);
  for (int round = 1; round <= 2; ++round) {
    move(button, centre_);
    QTest::mousePress(button, Qt::LeftButton, {}, centre_);
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre_);
    EXPECT_EQ(clicks.count(), round);
  }
  EXPECT_TRUE(button->hasFocus());
}

TEST_F(ShapedButtonTest, APictureThatIsNotLoadedDrawsNothing) {
  CShapedButton* button = buttons_[0];
  ASSERT_TRUE(button->LoadBitmaps(roundPicture(Qt::darkGreen, true)));
  move(button, centre_);
  ASSERT_TRUE(button->isHover());
  const QImage image = button->grab().toImage();
  EXPECT_NE(image.pixelColor(8, 16), QColor(Qt::darkGreen).lighter(130));
  EXPECT_FALSE(button->LoadBitmaps(QPixmap()));
}

}  // namespace
}  // namespace quorix::widgets
