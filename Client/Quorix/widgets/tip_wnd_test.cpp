#include "Client/Quorix/widgets/tip_wnd.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTextCursor>
#include <QTextList>
#include <memory>

#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Client/Quorix/widgets/tip_rich_edit.h"

namespace quorix::widgets {
namespace {

constexpr std::uint32_t kEveryOwnersStyle = TIPS_SHADOW | TIPS_BALLOON | TIPS_NOAUTOHIDE;

TipContent worldClockContent() {
  TipContent content;
  content.AddFontFace(QStringLiteral("Verdana"));
  content.AddFontSize(9);
  content.AddBold(true);
  content.AddText(QStringLiteral("London\n"));
  content.AddBold(false);
  content.AddText(QStringLiteral("Monday 14:05, 12 February\n"));
  content.AddBullet(true);
  content.AddText(QStringLiteral("Holiday: none"));
  return content;
}

class TipWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    owner_ = std::make_unique<QWidget>();
    owner_->resize(400, 300);
    host_ = new QLabel(QStringLiteral("host"), owner_.get());
    host_->setGeometry(50, 50, 200, 100);
    other_ = new QLabel(QStringLiteral("other"), owner_.get());
    other_->setGeometry(260, 50, 100, 100);
    owner_->show();
    owner_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(owner_.get()));
    tip_ = std::make_unique<CTipWnd>();
    ASSERT_TRUE(tip_->Create(owner_.get(), kEveryOwnersStyle));
    tip_->SetMaxTipWidth(300);
    tip_->setDesktopRect(QRect(0, 0, 1024, 768));
    tip_->setCursorSource([this] { return cursor_; });
    tip_->setForegroundSource([this] { return owner_.get(); });
    TipContent content = worldClockContent();
    ASSERT_TRUE(tip_->AddTool(host_, content, host_->rect(), 0));
    EXPECT_TRUE(content.elements.empty()) << "the tip took the elements over";
    tip_->Activate(true);
    overHost_ = host_->mapToGlobal(QPoint(20, 30));
    offTools_ = owner_->mapToGlobal(QPoint(10, 280));
  }
  void TearDown() override { tip_.reset(); }
  void moveTo(QPoint point) {
    cursor_ = point;
    tip_->RelayEvent(TipMessage{WM_MOUSEMOVE, point});
  }
  void restAndShow(QPoint point) {
    moveTo(point);
    ASSERT_TRUE(tip_->timerRunning(CTipWnd::kInitialDelayTimer));
    tip_->OnTimer(CTipWnd::kInitialDelayTimer);
  }
  std::unique_ptr<QWidget> owner_;
  QLabel* host_ = nullptr;
  QLabel* other_ = nullptr;
  std::unique_ptr<CTipWnd> tip_;
  QPoint cursor_;
  QPoint overHost_, offTools_;
};

TEST_F(TipWndTest, ShowsNearThePointerAfterTheInitialDelay) {
  moveTo(overHost_);
  EXPECT_EQ(tip_->timerPeriod(CTipWnd::kInitialDelayTimer), 500);
  EXPECT_FALSE(tip_->isVisible());
  // The real timer shows it once the pointer has rested.
  ASSERT_TRUE(eventuallyInEventLoop([&] { return tip_->isVisible(); }, 3000));
  EXPECT_EQ(tip_->shownTool(), 0);
  EXPECT_EQ(tip_->pos(), overHost_ + QPoint(3, 32));
  QRect content;
  ASSERT_TRUE(tip_->GetToolSize(0, content));
  EXPECT_LE(content.width(), 300);
  EXPECT_GT(content.height(), 20);
  EXPECT_EQ(tip_->size(), QSize(content.width() + 13, content.height() + 13));
  EXPECT_EQ(tip_->timerPeriod(CTipWnd::kAutoHideTimer), CTipWnd::kNoAutoHidePeriod);
  EXPECT_EQ(tip_->timerPeriod(CTipWnd::kPointerCheckTimer), 500);
  EXPECT_EQ(tip_->richEdit()->toPlainText(),
            QStringLiteral("London\nMonday 14:05, 12 February\nHoliday: none"));
  EXPECT_TRUE(saveScreenshot(*tip_, QStringLiteral("tip_wnd")));
  // Measuring rendered the tool many times; only its last line has a bullet.
  QTextCursor first(tip_->richEdit()->document());
  EXPECT_EQ(first.currentList(), nullptr);
  first.movePosition(QTextCursor::End);
  EXPECT_NE(first.currentList(), nullptr);
}

TEST_F(TipWndTest, EveryMoveOverAToolRestartsTheDelay) {
  moveTo(overHost_);
  ASSERT_TRUE(tip_->timerRunning(CTipWnd::kInitialDelayTimer));
  moveTo(overHost_ + QPoint(1, 0));
  EXPECT_TRUE(tip_->timerRunning(CTipWnd::kInitialDelayTimer));
  moveTo(offTools_);
  EXPECT_FALSE(tip_->timerRunning(CTipWnd::kInitialDelayTimer));
}

TEST_F(TipWndTest, AClickedToolStaysHiddenUntilThePointerLeavesIt) {
  restAndShow(overHost_);
  ASSERT_TRUE(tip_->isVisible());
  tip_->RelayEvent(TipMessage{WM_LBUTTONDOWN, overHost_});
  EXPECT_FALSE(tip_->isVisible());
  EXPECT_EQ(tip_->suppressedTool(), 0);
  EXPECT_FALSE(tip_->timerRunning(CTipWnd::kAutoHideTimer));
  moveTo(overHost_ + QPoint(2, 2));
  EXPECT_FALSE(tip_->timerRunning(CTipWnd::kInitialDelayTimer));
  tip_->OnTimer(CTipWnd::kInitialDelayTimer);
  EXPECT_FALSE(tip_->isVisible());
  moveTo(offTools_);
  EXPECT_EQ(tip_->suppressedTool(), -1);
  restAndShow(overHost_);
  EXPECT_TRUE(tip_->isVisible());
}

TEST_F(TipWndTest, KeysAndOtherClicksHideAndSuppress) {
  for (const int message : {WM_KEYDOWN, WM_KEYLAST, WM_RBUTTONDOWN, WM_MBUTTONDBLCLK, WM_NCLBUTTONDOWN}) {
    moveTo(offTools_);
    restAndShow(overHost_);
    ASSERT_TRUE(tip_->isVisible()) << message;
    tip_->RelayEvent(TipMessage{message, overHost_});
    EXPECT_FALSE(tip_->isVisible()) << message;
    EXPECT_EQ(tip_->suppressedTool(), 0) << message;
  }
  moveTo(offTools_);
  restAndShow(overHost_);
  tip_->RelayEvent(TipMessage{0x0300, overHost_});  // any other message
  EXPECT_TRUE(tip_->isVisible());
}

TEST_F(TipWndTest, AutoHideAndPointerCheck) {
  restAndShow(overHost_);
  tip_->OnTimer(CTipWnd::kPointerCheckTimer);
  EXPECT_TRUE(tip_->isVisible()) << "still over the tool";
  EXPECT_TRUE(tip_->timerRunning(CTipWnd::kPointerCheckTimer));
  cursor_ = offTools_;
  tip_->OnTimer(CTipWnd::kPointerCheckTimer);
  EXPECT_FALSE(tip_->isVisible()) << "the pointer left without a move message";

  cursor_ = overHost_;
  tip_->OnTimer(CTipWnd::kInitialDelayTimer);
  ASSERT_TRUE(tip_->isVisible());
  tip_->OnTimer(CTipWnd::kAutoHideTimer);
  EXPECT_FALSE(tip_->isVisible());
  EXPECT_EQ(tip_->suppressedTool(), 0);
}

TEST_F(TipWndTest, AutoHideDelayWithoutTheStayStyle) {
  CTipWnd tip;
  ASSERT_TRUE(tip.Create(owner_.get(), TIPS_SHADOW | TIPS_BALLOON));
  tip.setCursorSource([this] { return overHost_; });
  tip.setForegroundSource([this] { return owner_.get(); });
  TipContent content;
  content.AddText(QStringLiteral("tip"));
  tip.AddTool(host_, content, host_->rect(), 1);
  tip.Activate(true);
  tip.OnTimer(CTipWnd::kInitialDelayTimer);
  ASSERT_TRUE(tip.isVisible());
  EXPECT_EQ(tip.timerPeriod(CTipWnd::kAutoHideTimer), 8000);
}

TEST_F(TipWndTest, InactiveTipsAndHiddenHostsShowNothing) {
  tip_->Activate(false);
  restAndShow(overHost_);
  EXPECT_FALSE(tip_->isVisible());
  tip_->Activate(true);
  host_->hide();
  EXPECT_EQ(tip_->ToolFromPoint(overHost_), -1);
  cursor_ = overHost_;
  tip_->OnTimer(CTipWnd::kInitialDelayTimer);
  EXPECT_FALSE(tip_->isVisible());
}

TEST_F(TipWndTest, OtherForegroundWindowShowsNothing) {
  QWidget elsewhere;
  tip_->setForegroundSource([&] { return &elsewhere; });
  restAndShow(overHost_);
  EXPECT_FALSE(tip_->isVisible());
}

TEST_F(TipWndTest, OverlappingToolsTheFirstWins) {
  TipContent second;
  second.AddText(QStringLiteral("second"));
  ASSERT_TRUE(tip_->AddTool(owner_.get(), second, QRect(0, 0, 400, 300), 7));
  EXPECT_EQ(tip_->ToolFromPoint(overHost_), 0);
  EXPECT_EQ(tip_->ToolFromPoint(offTools_), 1);
  tip_->DelTool(owner_.get(), 7);
  EXPECT_EQ(tip_->GetToolCount(), 1);
  tip_->DelTool(owner_.get(), 7);
  EXPECT_EQ(tip_->GetToolCount(), 1);
  tip_->RemoveAllTools();
  EXPECT_EQ(tip_->GetToolCount(), 0);
}

TEST_F(TipWndTest, NearTheDesktopsEdgesTheTipFlips) {
  const QPoint anchor = overHost_;
  tip_->setDesktopRect(QRect(0, 0, anchor.x() + 40, anchor.y() + 40));
  restAndShow(overHost_);
  ASSERT_TRUE(tip_->isVisible());
  EXPECT_EQ(tip_->geometry().right() + 1, anchor.x());
  EXPECT_EQ(tip_->geometry().bottom() + 1, anchor.y() + 16);
}

TEST_F(TipWndTest, FreeModeToolsAreScreenAreas) {
  CTipWnd tip;
  ASSERT_TRUE(tip.Create(owner_.get(), kEveryOwnersStyle));
  tip.freeMode = true;
  tip.setDesktopRect(QRect(0, 0, 1024, 768));
  TipContent content;
  content.AddText(QStringLiteral("Paris 15:05"));
  tip.AddTool(owner_.get(), content, QRect(900, 700, 16, 16), 0);
  tip.Activate(true);
  tip.setCursorSource([] { return QPoint(905, 705); });
  tip.setForegroundSource([] { return nullptr; });
  EXPECT_EQ(tip.ToolFromPoint(QPoint(905, 705)), 0);
  tip.OnTimer(CTipWnd::kInitialDelayTimer);
  ASSERT_TRUE(tip.isVisible()) << "free mode needs no active window";
  EXPECT_LE(tip.geometry().bottom() + 1, 768);
}

TEST_F(TipWndTest, ACachedSizeIsKeptAndTheContentRenderedAgain) {
  ASSERT_TRUE(tip_->SetToolSize(0, QRect(0, 0, 150, 40)));
  QRect size;
  ASSERT_TRUE(tip_->GetToolSize(0, size));
  EXPECT_EQ(size, QRect(0, 0, 150, 40));
  EXPECT_EQ(tip_->CalcToolSize(0), QRect(0, 0, 150, 40));
  EXPECT_TRUE(tip_->richEdit()->toPlainText().startsWith(QStringLiteral("London")));
  EXPECT_FALSE(tip_->GetToolSize(5, size));
  EXPECT_FALSE(tip_->SetToolSize(-1, size));
  tip_->RecalcToolSize(0);
  ASSERT_TRUE(tip_->GetToolSize(0, size));
  EXPECT_LE(size.width(), 300);
}

TEST_F(TipWndTest, ShortContentGetsANarrowShapeAndEmptyContentTheMaximumWidth) {
  TipContent shortText;
  shortText.AddText(QStringLiteral("Hi"));
  tip_->AddTool(other_, shortText, other_->rect(), 3);
  const QRect narrow = tip_->CalcToolSize(1);
  EXPECT_LT(narrow.width(), 60);
  EXPECT_GT(narrow.height(), 5);
  TipContent empty;
  tip_->AddTool(other_, empty, other_->rect(), 4);
  EXPECT_EQ(tip_->CalcToolSize(2).width(), 300) << "a height that never changes: the widest, then the maximum";
}

TEST(TipContentTest, ElementsInOrderAndFaceNamesUpToThirtyOne) {
  testApplication();
  TipContent content;
  EXPECT_FALSE(content.AddFontFace(QString(32, QLatin1Char('f'))));
  EXPECT_TRUE(content.AddFontFace(QString(31, QLatin1Char('f'))));
  content.AddFontSize(12);
  content.AddAlignment(2);
  content.AddIndent();
  content.AddOutdent();
  content.AddTextColor(0x123456);
  ASSERT_EQ(content.elements.size(), 6u);
  EXPECT_EQ(content.elements[0]->kind, TipElement::FontFace);
  EXPECT_EQ(content.elements[1]->value, 12);
  EXPECT_EQ(content.elements[2]->kind, TipElement::Alignment);
  EXPECT_EQ(content.elements[3]->value, 1);
  EXPECT_EQ(content.elements[4]->value, 0);
  EXPECT_EQ(content.elements[5]->colour, 0x123456u);
  content.RemoveAll();
  EXPECT_TRUE(content.elements.empty());
  CTipWnd tip;
  EXPECT_FALSE(tip.Create(nullptr, kEveryOwnersStyle));
}

}  // namespace
}  // namespace quorix::widgets
