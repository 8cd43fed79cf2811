#include "Client/Quorix/widgets/owner_frame_wnd.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTest>

#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Client/Quorix/widgets/window_message_recorder.h"

namespace quorix::widgets {
namespace {

constexpr CaptionMetrics kMetrics{18, 4, 4};
constexpr int kClosedMessage = 0x8E2;

TEST(OwnerFramePainting, PixelsOfFrameGradientsAndButtons) {
  testApplication();
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::green);
  {
    QPainter painter(&image);
    PaintOwnerFrame(painter, image.size(), QStringLiteral("Notes"), kMetrics);
  }
  const QImage close = loadBitmap(IDB_CAPTION_CLOSE).toImage();
  const struct {
    const char* name;
    QPoint point;
    QRgb rgb;
  } cases[] = {
      {"top band", {200, 0}, colorRef(0xE39976).rgb()},
      {"bottom band", {200, 299}, colorRef(0xE39976).rgb()},
      {"left band", {2, 150}, colorRef(0xE39976).rgb()},
      {"right band", {398, 150}, colorRef(0xE39976).rgb()},
      {"main gradient starts in the frame's blue", {4, 24}, colorRef(0xE39976).rgb()},
      {"end gradient starts white", {306, 24}, qRgb(255, 255, 255)},
      {"client area untouched", {200, 150}, QColor(Qt::green).rgb()},
      {"close button centre", {386, 14}, close.pixel(10, 10)},
  };
  for (const auto& c : cases) EXPECT_EQ(image.pixel(c.point) | 0xFF000000, c.rgb | 0xFF000000) << c.name;
  // The red corner of the close square shows the end gradient, not red.
  EXPECT_NE(image.pixel(376, 4) & 0xFFFFFF, 0xFF0000u);
}

TEST(OwnerFramePainting, ButtonsAnswerInsideTheirCirclesInOrder) {
  testApplication();
  const struct {
    const char* name;
    QPoint point;
    OwnerFrameButton button;
  } cases[] = {{"close centre", {386, 14}, OwnerFrameButton::Close},
               {"maximise centre", {366, 14}, OwnerFrameButton::Maximize},
               {"minimise centre", {346, 14}, OwnerFrameButton::Minimize},
               {"red corner of close", {376, 4}, OwnerFrameButton::None},
               {"caption left of the buttons", {200, 14}, OwnerFrameButton::None}};
  for (const auto& c : cases) EXPECT_EQ(OwnerFrameButtonAt(c.point, 400, kMetrics), c.button) << c.name;
}

class OwnerFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    frame_ = new COwnerFrameWnd;
    frame_->setWindowTitle(QStringLiteral("Manage Reminders"));
    auto* body = new QLabel(QStringLiteral("client area"));
    body->setAlignment(Qt::AlignCenter);
    body->setAutoFillBackground(true);
    frame_->setCentralWidget(body);
    frame_->resize(420, 260);
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_));
  }
  void TearDown() override { delete frame_.data(); }
  void clickButton(int offset) {
    QTest::mouseClick(frame_, Qt::LeftButton, {}, QPoint(frame_->width() - 4 - offset + 10, 14));
  }
  QPointer<COwnerFrameWnd> frame_;
};

TEST_F(OwnerFrameTest, CentralWidgetFillsTheClientArea) {
  EXPECT_EQ(frame_->centralWidget()->geometry(), QRect(4, 26, 412, 230));
  EXPECT_TRUE(saveScreenshot(*frame_, QStringLiteral("owner_frame_wnd")));
}

TEST_F(OwnerFrameTest, CloseWithANotifyTargetPostsTheReportAndStaysOpen) {
  WindowMessageRecorder owner;
  frame_->SetCloseNotify(&owner, kClosedMessage);
  QTest::mouseClick(frame_, Qt::LeftButton, {}, QPoint(frame_->width() - 24, 4));  // red corner
  clickButton(20);
  QCoreApplication::sendPostedEvents(&owner);
  ASSERT_EQ(owner.received.size(), 1u);
  EXPECT_EQ(owner.received[0].message, kClosedMessage);
  EXPECT_EQ(owner.received[0].wParam, SC_CLOSE);
  EXPECT_EQ(owner.received[0].lParam, 0);
  EXPECT_TRUE(frame_->isVisible());
}

TEST_F(OwnerFrameTest, CloseWithoutATargetDestroysTheFrame) {
  clickButton(20);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame_.isNull());
}

TEST_F(OwnerFrameTest, MaximiseButtonTogglesMaximisedAndNormal) {
  clickButton(40);
  EXPECT_TRUE(eventuallyInEventLoop([&] { return frame_->isMaximized(); }));
  clickButton(40);
  EXPECT_TRUE(eventuallyInEventLoop([&] { return !frame_->isMaximized(); }));
}

TEST_F(OwnerFrameTest, ResizeMoveAndActivationRepaintTheCaption) {
  int before = frame_->nonClientPaints();
  frame_->resize(500, 300);
  EXPECT_TRUE(eventuallyInEventLoop([&] { return frame_->nonClientPaints() > before; }));
  before = frame_->nonClientPaints();
  frame_->move(frame_->pos() + QPoint(10, 10));
  EXPECT_TRUE(eventuallyInEventLoop([&] { return frame_->nonClientPaints() > before; }));
  before = frame_->nonClientPaints();
  QEvent change(QEvent::ActivationChange);
  QApplication::sendEvent(frame_, &change);
  EXPECT_TRUE(eventuallyInEventLoop([&] { return frame_->nonClientPaints() > before; }));
}

}  // namespace
}  // namespace quorix::widgets
