#include "Client/Quorix/history/chronivo_wnd.h"

#include <gtest/gtest.h>

#include <QDir>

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

}  // namespace
}  // namespace quorix::client
