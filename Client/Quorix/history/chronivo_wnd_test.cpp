#include "Client/Quorix/history/chronivo_wnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "Client/Quorix/widgets/owner_menu.h"

#include "Client/Quorix/history/chronivo_fetch.h"
#include "Client/Quorix/history/newspaper_picture.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

class ChronivoWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widgets::testApplication();
    picture_ = QString::fromStdString(folder_ / kNewspaperFile);
    ASSERT_TRUE(writeNewspaperPicture(picture_));
  }
  ::quorix::testing::TempFolder folder_;
  QString picture_;
};

TEST_F(ChronivoWndTest, ShowsHeadingBodyAndLinkOnTheNewspaper) {
  CChronivoWnd window;
  ASSERT_TRUE(window.Create(picture_, 100, 100));
  window.ShowAt(120, 80);
  EXPECT_EQ(window.size(), QSize(160, 300));
  EXPECT_FALSE(window.mask().isEmpty());
  EXPECT_FALSE(window.mask().contains(QPoint(0, 0))) << "the blue corner is outside";
  EXPECT_TRUE(window.mask().contains(QPoint(80, 150)));
  window.SetHeadingText("This day in history.");
  window.SetBodyText("12 December, 1901\nMarconi receives the first transatlantic radio signal");
  window.AddLink("URL: WWW.Example.org/Marconi");
  EXPECT_EQ(window.headingText(), "This day in history.");
  EXPECT_EQ(window.bodyText(),
            "12 December, 1901\nMarconi receives the first transatlantic radio signal\n\nwww.example.org/marconi");
  EXPECT_EQ(window.linkTarget(), "http://www.example.org/marconi");
  QDir().mkpath(QUORIX_SCREENSHOTS);
  EXPECT_TRUE(window.grab().save(QUORIX_SCREENSHOTS "/history_window.png"));
}

TEST_F(ChronivoWndTest, TheWelcomeTipCoversTheWindow) {
  CChronivoWnd window;
  ASSERT_TRUE(window.Create(picture_, 100, 100));
  window.ShowAt(100, 100);
  widgets::CTipWnd* tip = window.tip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->GetToolCount(), 1);
  EXPECT_EQ(tip->GetMaxTipWidth(), 300);
  EXPECT_EQ(tip->GetTipBkColor(), 0xDFDFEFu);
  const QPoint over = window.mapToGlobal(QPoint(80, 20));
  tip->setCursorSource([over] { return over; });
  tip->setForegroundSource([&window] { return static_cast<QWidget*>(&window); });
  tip->setDesktopRect(QRect(0, 0, 1280, 1024));
  tip->RelayEvent(widgets::TipMessage{widgets::WM_MOUSEMOVE, over});
  tip->OnTimer(widgets::CTipWnd::kInitialDelayTimer);
  ASSERT_TRUE(tip->isVisible());
  QDir().mkpath(QUORIX_SCREENSHOTS);
  EXPECT_TRUE(tip->grab().save(QUORIX_SCREENSHOTS "/history_welcome_tip.png"));
}

TEST_F(ChronivoWndTest, NextAndCloseGoToTheNotifyWindowOnly) {
  CChronivoWnd window;
  ASSERT_TRUE(window.Create(picture_, 0, 0));
  window.OnCommand(kChronivoNext);  // nothing set: nothing happens
  std::vector<int> got;
  window.SetNotify([&](int command) { got.push_back(command); });
  window.OnCommand(kChronivoNext);
  window.OnCommand(kChronivoClose);
  EXPECT_EQ(got, (std::vector<int>{32825, 32824}));
}

TEST_F(ChronivoWndTest, WithoutThePictureNothingIsSeen) {
  CChronivoWnd window;
  ASSERT_TRUE(window.Create(QString::fromStdString(folder_ / "absent.bmp"), 10, 10));
  window.ShowAt(10, 10);
  EXPECT_EQ(window.size(), QSize(0, 0));
}

// A person takes the window where it is, on the panes as anywhere else: the
// right button gives the "Next" / "Close" menu, never a text menu, and the
// left button drags the window. The panes print in the window's fonts.
TEST_F(ChronivoWndTest, RightClickAndDragWorkOverThePanesAsOverTheWindow) {
  CChronivoWnd window;
  ASSERT_TRUE(window.Create(picture_, 100, 100));
  window.ShowAt(200, 150);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.SetHeadingText("This day in history.");
  window.SetBodyText("12 December, 1901\nMarconi receives the first transatlantic radio signal");
  std::vector<int> chosen;
  window.SetNotify([&](int command) { chosen.push_back(command); });
  const auto panes = window.findChildren<QTextEdit*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(panes.size(), 2);
  for (QTextEdit* pane : panes) {
    const bool heading = pane->geometry().top() < 95;
    EXPECT_EQ(pane->font().pointSize(), heading ? 13 : 11);
    EXPECT_EQ(pane->font().bold(), heading);
  }
  QWindow* handle = window.windowHandle();
  ASSERT_NE(handle, nullptr);
  // Right clicks on the heading, the body and the picture: each time the
  // window's own menu; the second choice of it is Next.
  const QPoint places[] = {QPoint(60, 70), QPoint(60, 150), QPoint(80, 30)};
  for (const QPoint& at : places) {
    QStringList entries;
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
      auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (popup == nullptr || !entries.isEmpty()) return;
      for (QAction* action : popup->actions()) entries << action->text();
      auto* menu = qobject_cast<widgets::COwnerMenu*>(popup);
      if (menu == nullptr) {  // some other menu: not the window's
        popup->close();
        return;
      }
      if (at == places[1]) {
        EXPECT_TRUE(menu->grab().save(QUORIX_SCREENSHOTS "/history_window_menu.png"));
      }
      QTest::keyClick(menu, Qt::Key_Down);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    chooser.start(20);
    QTest::mouseClick(handle, Qt::RightButton, {}, at);
    QTRY_VERIFY_WITH_TIMEOUT(!entries.isEmpty(), 10000);
    chooser.stop();
    EXPECT_EQ(entries, (QStringList{"Next", "Close"})) << at.x() << "," << at.y();
  }
  QTRY_COMPARE_WITH_TIMEOUT(chosen.size(), std::size_t{3}, 10000);
  // A drag that starts on the body moves the window with the pointer, which
  // so stays over the same point of the window; so does one that starts on
  // the heading (released 10 pixels up and left of where it was pressed).
  const QPoint start = window.pos();
  QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(60, 150));
  QTest::mouseMove(handle, QPoint(90, 170));
  EXPECT_EQ(window.pos(), start + QPoint(30, 20));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(60, 150));
  EXPECT_EQ(window.pos(), start + QPoint(30, 20));
  QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(60, 70));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(50, 60));
  EXPECT_EQ(window.pos(), start + QPoint(20, 10));
  QDir().mkpath(QUORIX_SCREENSHOTS);
  EXPECT_TRUE(window.grab().save(QUORIX_SCREENSHOTS "/history_window_dragged.png"));
}

}  // namespace
}  // namespace quorix::client
