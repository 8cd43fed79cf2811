// My Network while the real QuorixServer restarts on the simulated LAN.
// The administrator's PC is this test's own client (its main frame, server
// link and discovery thread, inside the PC's network namespace); desk1 and
// desk2 run the real Quorix program, spare runs none. Once the server has
// been stopped and the window says so, the server starts again: within 30
// seconds of its start the window lists every PC of the LAN with its state,
// without a Refresh, and the server logs no answer it could not place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <csignal>
#include <iostream>

#include "Client/Quorix/app/main_frame.h"
#include "Client/Quorix/inventory/request_test_support.h"
#include "Client/Quorix/inventory/admin_login.h"
#include "Client/Quorix/inventory/views/admin_windows_test_support.h"
#include "Client/Quorix/inventory/views/left_view.h"
#include "Client/Quorix/inventory/views/licence_view.h"
#include "Client/Quorix/inventory/views/login_dlg.h"
#include "Client/Quorix/inventory/views/quorix_view.h"
#include "Client/Quorix/link/client_lan_fixture.h"
#include "Client/Quorix/link/discovery.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/vocabulary/frame_timers.h"
#include "Common/administrator_account.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Platform/files/file_io.h"
#include "Platform/settings/settings_store.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"
#include "Platform/time/clock.h"

namespace quorix::client::views {
namespace {

using namespace std::chrono_literals;

constexpr int kRunningCount = 1105;
constexpr int kUpWithoutClientCount = 1106;
constexpr int kTotalCount = 1108;

// The admin PC answers polls without an inventory of its own.
class NoInventory : public InventorySource {
 public:
  std::vector<std::uint8_t> collectInventoryBuffer() override { return {}; }
};

class MyNetworkAfterRestart : public client::testing::ClientLanFixture {
 protected:
  MyNetworkAfterRestart() : ClientLanFixture({"office-srv", "desk1", "desk2", "spare", "admin"}) {}

  void TearDown() override {
    if (discovery_) discovery_->stop();
    discovery_.reset();
    frame_.reset();
    setCurrentServerLink(nullptr);
    link_.reset();
    QApplication::processEvents();
    setApplicationProfile(nullptr);
    RememberWorkingDirectory("");
    ClientLanFixture::TearDown();
  }

  // This process becomes the admin PC's client: its main thread (and every
  // thread it starts) lives in the admin PC's network from here on. Its
  // link gives a server up soon after the server's SERVERDOWN, so that the
  // window is certain to have lost the server before it starts again.
  void becomeAdmin() {
    ASSERT_TRUE(lan::SimulatedLan::enterNetworkNamespace(lan_->pc("admin").netns));
    widgets::testApplication();
    settings_.open(home_.path() + "/settings.conf");
    profile_ = std::make_unique<Profile>(&settings_);
    setApplicationProfile(profile_.get());
    RememberWorkingDirectory(home_.path());
    frame_ = std::make_unique<CMainFrame>();
    frame_->OpenNetworkDocument();
    link_ = std::make_unique<ServerLink>(*frame_);
    setCurrentServerLink(link_.get());
    frame_->setServerLink(link_.get());
    DiscoveryConfig config;
    config.serverDownSettle = 300ms;
    config.serverDownChecks = 1;
    discovery_ = std::make_unique<DiscoveryThread>(config, *link_, *frame_, clock_, inventory_);
    discovery_->setTimeSyncSwitch([] { return false; });
    discovery_->start();
  }

  CChildFrame& network() { return *qobject_cast<CChildFrame*>(frame_->activeFrame()); }
  int pcsInTree() { return network().leftView().topLevelItem(0)->childCount(); }
  QString count(int id) { return network().systemInfoView().countText(id).trimmed(); }

  // The PCs the window lists, "Name:state" each, in the tree's order.
  std::string shownList() {
    std::string text;
    for (const PcListNode* node = frame_->pcList().GetHead(); node != nullptr; node = node->next) {
      text += node->name + ":" + (node->state == kPcRunning ? "running" : node->state == kPcUpWithoutClient ? "up" : "down") + " ";
    }
    return text + "(tree " + std::to_string(pcsInTree()) + ", running " + count(kRunningCount).toStdString() +
           ", up without client " + count(kUpWithoutClientCount).toStdString() + ")";
  }

  // Every PC of the LAN, the three clients running, the server's PC and
  // spare up without one: as the window lists them and counts them.
  bool wholeAndRight() {
    return shownList() ==
           "Admin:running Desk1:running Desk2:running Office-srv:up Spare:up "
           "(tree 5, running 3, up without client 2)";
  }

  template <typename Condition>
  bool waitWithEvents(Condition condition, std::chrono::milliseconds limit) {
    return quorix::testing::eventually(
        [&] {
          QApplication::processEvents();
          return condition();
        },
        limit, 50ms);
  }

  std::string errorLog() {
    std::vector<std::uint8_t> bytes;
    (void)platform::readWholeFile(folderOf("office-srv") + "/data/quorixdb/log/error.log", 1 << 20, bytes);
    return std::string(bytes.begin(), bytes.end());
  }

  quorix::testing::TempFolder home_{"qx_my_network_lan"};
  settings::SettingsStore settings_;
  std::unique_ptr<Profile> profile_;
  client::testing::RecordedBoxes boxes_;
  platform::FakeClock clock_{1'700'000'000, 3600, TimeZoneInformation{}};
  NoInventory inventory_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<ServerLink> link_;
  std::unique_ptr<DiscoveryThread> discovery_;
};

TEST_F(MyNetworkAfterRestart, TheListIsWholeAndRightWithin30SecondsOfTheStartWithoutARefresh) {
  startServer("office-srv");
  lan::LanProcess* server = programs_.back().get();
  ClientLanFixture::startClient(QUORIX_PROGRAM, "desk1");
  ClientLanFixture::startClient(QUORIX_PROGRAM, "desk2");
  becomeAdmin();
  const std::string connected = "Connected to server " + lan_->pc("office-srv").dotted;
  ASSERT_TRUE(waitWithEvents([&] { return frame_->serverStateText().toStdString() == connected; }, 30s));
  frame_->runCommand(ID_MY_NETWORK);
  // Once the clients have announced themselves and discovery has found the
  // LAN, a Refresh shows it all.
  ASSERT_TRUE(waitWithEvents(
      [&] {
        if (!frame_->pcList().busy() && !wholeAndRight()) frame_->runCommand(ID_UPDATE_DATABASE);
        return wholeAndRight();
      },
      90s))
      << shownList();
  EXPECT_TRUE(widgets::saveScreenshot(*frame_, "my_network_before_restart"));

  // The server goes; the window says so and lists no PC.
  server->sendSignal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(server->waitForExit(10s, status));
  ASSERT_TRUE(waitWithEvents(
      [&] { return frame_->serverStateText() == "Server not found - detecting server..." && pcsInTree() == 0; },
      30s));

  // It starts again.
  const auto restart = std::chrono::steady_clock::now();
  startServer("office-srv");
  const auto serving = std::chrono::steady_clock::now();
  const bool right = waitWithEvents([&] { return wholeAndRight(); }, 30s);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - restart).count();
  std::cout << "server started in " << std::chrono::duration<double>(serving - restart).count()
            << " s; the list was " << (right ? "whole and right " : "still ") << shownList() << " after "
            << seconds << " s\n";
  EXPECT_TRUE(widgets::saveScreenshot(*frame_, "my_network_after_restart"));
  EXPECT_TRUE(right) << shownList();
  EXPECT_EQ(count(kTotalCount), "5");
  EXPECT_EQ(errorLog().find("ModifySystemState failed"), std::string::npos) << errorLog();
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();
}

// The licence window stays open while the server restarts, away long
// enough for the administrator's login to go with it: the next Refresh
// asks for the login again and reads the table, instead of showing the
// server's refusal of a login it no longer has.
TEST_F(MyNetworkAfterRestart, TheLicenceWindowAsksForTheLoginAgainAfterARestart) {
  startServer("office-srv");
  lan::LanProcess* server = programs_.back().get();
  ClientLanFixture::startClient(QUORIX_PROGRAM, "desk1");
  becomeAdmin();
  const std::string connected = "Connected to server " + lan_->pc("office-srv").dotted;
  ASSERT_TRUE(waitWithEvents([&] { return frame_->serverStateText().toStdString() == connected; }, 30s));
  frame_->runCommand(ID_MY_NETWORK);
  const auto logIn = [](CLoginDlg* login) {
    QTest::keyClicks(login->passwordEdit(), kDefaultAdministratorPassword);
    QTest::mouseClick(client::testing::buttonOf(login, "OK"), Qt::LeftButton);
    EXPECT_TRUE(widgets::eventuallyInEventLoop([&] { return !login->isVisible(); }, 20'000));
  };
  ASSERT_TRUE(client::testing::whileModal<CLoginDlg>([&] { frame_->runCommand(ID_LICENCE); }, logIn));
  auto* licences = qobject_cast<CLicenceFrm*>(frame_->activeFrame());
  ASSERT_NE(licences, nullptr);
  CLicenceView& view = licences->licenceView();
  // desk1's software is counted once its inventory is in.
  ASSERT_TRUE(waitWithEvents(
      [&] {
        if (!view.request().busy() && view.displayList().empty()) view.OnRefreshView();
        return !view.displayList().empty();
      },
      90s));
  const std::size_t titles = view.displayList().size();
  // Until the first inventory is in, the server has no table to give (its
  // refusals were shown meanwhile).
  boxes_.texts.clear();

  server->sendSignal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(server->waitForExit(10s, status));
  ASSERT_TRUE(waitWithEvents([&] { return frame_->serverStateText() == "Server not found - detecting server..."; }, 30s));
  // Away longer than the link's watchdog (25 s): its expiry is brought forward.
  frame_->setTimer(IDT_SERVER_WATCHDOG, 20);
  ASSERT_TRUE(waitWithEvents([&] { return AdminPasswordHash().empty(); }, 10s));
  startServer("office-srv");
  ASSERT_TRUE(waitWithEvents([&] { return frame_->serverStateText().toStdString() == connected; }, 30s));

  EXPECT_TRUE(client::testing::whileModal<CLoginDlg>(
      [&] {
        frame_->runCommand(ID_REFRESH);
        waitWithEvents([&] { return !view.request().busy() && !view.displayList().empty(); }, 60s);
      },
      logIn));
  EXPECT_EQ(view.displayList().size(), titles);
  EXPECT_TRUE(widgets::saveScreenshot(*frame_, "licence_view_after_restart"));
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();
}

}  // namespace
}  // namespace quorix::client::views
