// My Network as a person opens it from the tray menu, on a screen of
// 1280 x 1024: the window shows the tree beside the whole system
// information, the inventory grows with the window, and the window's size
// is kept for the next time, in this run and the next.
#include <gtest/gtest.h>

#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/app/frame_test_support.h"
#include "Client/Quorix/inventory/views/admin_windows_test_support.h"
#include "Client/Quorix/inventory/views/left_view.h"
#include "Client/Quorix/inventory/views/quorix_view.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Platform/settings/settings_store.h"

namespace quorix::client::views {
namespace {

// The application is made on the larger screen before any test makes it.
class LargeScreen : public ::testing::Environment {
 public:
  void SetUp() override { widgets::testApplicationOnScreen(1280, 1024); }
};
const ::testing::Environment* const kLargeScreen = ::testing::AddGlobalTestEnvironment(new LargeScreen);

class MyNetworkWindowTest : public ::testing::Test, public client::testing::AdminWindowsFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(store_.open(folder_ / "user.settings"), settings::SettingsResult::Ok);
    setApplicationProfile(&profile_);
    frame_->OpenNetworkDocument();
  }
  void TearDown() override {
    frame_.reset();
    setApplicationProfile(nullptr);
  }
  CChildFrame& network() { return *qobject_cast<CChildFrame*>(frame_->activeFrame()); }
  // The whole form shows, without scroll bars.
  void expectWholeSystemInformation() {
    CQuorixView& info = network().systemInfoView();
    EXPECT_FALSE(info.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(info.verticalScrollBar()->isVisible());
    EXPECT_GE(info.viewport()->width(), CQuorixView::formSize().width());
    EXPECT_GE(info.viewport()->height(), CQuorixView::formSize().height());
    EXPECT_GE(network().leftView().width(), 150);
  }

  settings::SettingsStore store_;
  Profile profile_{&store_};
};

TEST_F(MyNetworkWindowTest, OpensShowingTheTreeAndTheWholeSystemInformationAndKeepsItsSize) {
  ASSERT_TRUE(testing::chooseFromTrayMenu(*frame_, ID_MY_NETWORK));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  expectWholeSystemInformation();
  EXPECT_TRUE(widgets::saveScreenshot(*frame_, "my_network_opened"));

  // The inventory pane grows with the window, its grids with it.
  widgets::CMSFlexGrid& content = network().systemInfoView().contentGrid();
  const QSize grid = content.size();
  frame_->resize(frame_->size() + QSize(200, 120));
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return content.size() == grid + QSize(200, 120); }))
      << content.width() << " x " << content.height();
  EXPECT_TRUE(widgets::saveScreenshot(*frame_, "my_network_larger"));
  const QRect kept = frame_->geometry();

  // Exit to Tray from the Action menu, by its keys.
  QTest::keyClick(frame_.get(), Qt::Key_A, Qt::AltModifier);
  auto* action = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(action, nullptr);
  QTest::keyClick(action, Qt::Key_X);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return !frame_->isVisible(); }));
  const WindowPlacement placement = GetNetworkWindowPlacement();
  EXPECT_EQ(QRect(placement.left, placement.top, placement.width, placement.height), kept);

  // My Network again, in this run and in the next: the size the user left.
  ASSERT_TRUE(testing::chooseFromTrayMenu(*frame_, ID_MY_NETWORK));
  EXPECT_EQ(frame_->geometry(), kept);
  frame_.reset();
  frame_ = std::make_unique<CMainFrame>(nullptr, [this] { return ports_.next(); });
  frame_->setServerLink(link_.get());
  frame_->OpenNetworkDocument();
  ASSERT_TRUE(testing::chooseFromTrayMenu(*frame_, ID_MY_NETWORK));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  EXPECT_EQ(frame_->geometry(), kept);
  expectWholeSystemInformation();
}

}  // namespace
}  // namespace quorix::client::views
