// My Network while the server comes and goes, as a person sees it: the
// status bar says which server the client is connected to, or that none is
// found; a server that is gone takes its PCs with it (the tree lists none
// and no count claims a PC up), and the PCs come back by themselves once a
// server answers again. Pictures go to build/screenshots/.
#include <gtest/gtest.h>

#include <QStatusBar>
#include <QTest>

#include "Client/Quorix/app/frame_test_support.h"
#include "Client/Quorix/inventory/views/admin_windows_test_support.h"
#include "Client/Quorix/inventory/views/left_view.h"
#include "Client/Quorix/inventory/views/quorix_view.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/vocabulary/frame_timers.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/settings/settings_store.h"

namespace quorix::client::views {
namespace {

using client::testing::entriesOf;
using client::testing::PcEntry;
using client::testing::ScriptedServer;
using client::testing::statusReply;

constexpr int kRunningCount = 1105;
constexpr int kUpWithoutClientCount = 1106;
constexpr int kDownCount = 1107;
constexpr int kTotalCount = 1108;
constexpr std::uint32_t kLoopback = 0x7F000001;

// Three PCs up with a client running, one up without, one down.
ScriptedServer* listingServer() {
  const std::vector<PcEntry> pcs = {{"desk1", "Windows 2000", 0x1004},
                                    {"desk2", "Windows 2000", 0x1004},
                                    {"desk3", "Windows XP", 0x1004},
                                    {"printer", "", 0x4001},
                                    {"spare", "Windows 98", 0x4002}};
  return new ScriptedServer(client::testing::readExactly(2), statusReply(0x2007, 5, entriesOf(pcs)));
}

class MyNetworkServerStateTest : public ::testing::Test, public client::testing::AdminWindowsFixture {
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
  int pcsInTree() { return network().leftView().topLevelItem(0)->childCount(); }
  QString count(int id) { return network().systemInfoView().countText(id).trimmed(); }
  // The server answers discovery: the client is connected to it, and the
  // next PC list comes from a server that lists five PCs.
  void serverAnswers() {
    server_.reset(listingServer());
    ports_.push(server_->port());
    link_->setServerAddress(kLoopback);
    link_->serverFound();
  }
  void expectPcsShown() {
    EXPECT_TRUE(widgets::eventuallyInEventLoop([&] { return pcsInTree() == 5; })) << pcsInTree();
    EXPECT_EQ(count(kRunningCount), "3");
    EXPECT_EQ(count(kUpWithoutClientCount), "1");
    EXPECT_EQ(count(kDownCount), "1");
    EXPECT_EQ(count(kTotalCount), "5");
    EXPECT_EQ(frame_->serverStateText(), "Connected to server 127.0.0.1");
  }

  settings::SettingsStore store_;
  Profile profile_{&store_};
  std::unique_ptr<ScriptedServer> server_;
};

// The server goes, whether it says so or just stops answering: My Network
// says it is not found and shows no PC up; when a server answers again the
// PCs are back without a Refresh.
TEST_F(MyNetworkServerStateTest, AServerThatIsGoneLeavesNoPcUpAndTheWindowSaysSo) {
  EXPECT_EQ(frame_->serverStateText(), "Server not found - detecting server...");
  serverAnswers();
  ASSERT_TRUE(client::testing::chooseFromTrayMenu(*frame_, ID_MY_NETWORK));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  expectPcsShown();
  EXPECT_TRUE(widgets::saveScreenshot(*frame_, "my_network_server_connected"));

  const struct {
    const char* name;
    std::function<void()> goes;
  } ways[] = {
      {"says it goes down", [&] { link_->serverStateUpdate(SERVERDOWN); }},
      // The watchdog the server's answers keep restarting runs out.
      {"stops answering", [&] { frame_->setTimer(IDT_SERVER_WATCHDOG, 20); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    way.goes();
    EXPECT_TRUE(widgets::eventuallyInEventLoop(
        [&] { return frame_->serverStateText() == "Server not found - detecting server..."; }));
    EXPECT_TRUE(widgets::eventuallyInEventLoop([&] { return pcsInTree() == 0; })) << pcsInTree();
    EXPECT_EQ(count(kRunningCount), "0");
    EXPECT_EQ(count(kUpWithoutClientCount), "0");
    EXPECT_EQ(count(kTotalCount), "0");
    EXPECT_TRUE(widgets::saveScreenshot(*frame_, QStringLiteral("my_network_server_gone_%1").arg(way.name).replace(' ', '_')));

    serverAnswers();
    expectPcsShown();
  }
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();
}

// A server found again may have just started: the list it gives at once
// lacks PCs and shows running clients as not running. The window follows
// it at the server's announcements (SERVERUP) until two in a row bring the
// same list, without a Refresh and without a box, and then asks no more.
TEST_F(MyNetworkServerStateTest, AServerFoundAgainIsFollowedUntilItsListStaysTheSame) {
  serverAnswers();
  ASSERT_TRUE(client::testing::chooseFromTrayMenu(*frame_, ID_MY_NETWORK));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  expectPcsShown();
  link_->serverStateUpdate(SERVERDOWN);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return pcsInTree() == 0; }));

  // Back, having just started: two PCs, neither client heard from yet.
  const auto answering = [](std::vector<PcEntry> pcs) {
    return std::make_unique<ScriptedServer>(client::testing::readExactly(2),
                                            statusReply(0x2007, static_cast<std::uint16_t>(pcs.size()),
                                                        entriesOf(pcs)));
  };
  std::vector<std::unique_ptr<ScriptedServer>> servers;
  servers.push_back(answering({{"desk1", "Windows 2000", 0x4001}, {"desk2", "Windows 2000", 0x4001}}));
  ports_.push(servers.back()->port());
  link_->serverStateUpdate(SERVERUP);
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return !frame_->pcList().busy(); }));
  EXPECT_TRUE(servers.back()->arrived());
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return pcsInTree() == 2; }));
  EXPECT_EQ(count(kRunningCount), "0");
  EXPECT_TRUE(widgets::saveScreenshot(*frame_, "my_network_server_just_started"));

  // Its next announcements: the whole list, then the same again.
  for (int announcement = 0; announcement < 2; ++announcement) {
    SCOPED_TRACE(announcement);
    servers.push_back(std::unique_ptr<ScriptedServer>(listingServer()));
    ports_.push(servers.back()->port());
    link_->serverStateUpdate(SERVERUP);
    QApplication::processEvents();  // the announcement reaches the frame, which asks for the list
    ASSERT_TRUE(frame_->pcList().busy());
    ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return !frame_->pcList().busy(); }));
    EXPECT_TRUE(servers.back()->arrived());
    expectPcsShown();
  }
  EXPECT_TRUE(widgets::saveScreenshot(*frame_, "my_network_server_settled"));

  // Settled: a later announcement asks for nothing (a request would wait
  // here for a reply that never comes).
  platform::Socket silent;
  platform::Ipv4Endpoint at;
  ASSERT_TRUE(platform::openListener({platform::kLoopbackAddress, 0}, 1, silent).ok());
  ASSERT_TRUE(platform::localEndpoint(silent, at).ok());
  ports_.push(at.port);
  link_->serverStateUpdate(SERVERUP);
  QApplication::processEvents();
  EXPECT_FALSE(frame_->pcList().busy());
  EXPECT_EQ(pcsInTree(), 5);
  EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front();
}

// A list that arrives after its server was found gone is not shown.
TEST_F(MyNetworkServerStateTest, AListThatArrivesAfterTheServerWentIsNotShown) {
  serverAnswers();
  ASSERT_TRUE(client::testing::chooseFromTrayMenu(*frame_, ID_MY_NETWORK));
  expectPcsShown();

  ScriptedServer late(client::testing::readExactly(2), statusReply(0x2007, 1, entriesOf({{"late", "", 0x1004}})));
  late.holdReply();
  ports_.push(late.port());
  frame_->runCommand(ID_UPDATE_DATABASE);
  ASSERT_TRUE(late.waitForRequest());
  link_->serverStateUpdate(SERVERDOWN);
  late.releaseReply();
  ASSERT_TRUE(widgets::eventuallyInEventLoop([&] { return !frame_->pcList().busy(); }));
  QApplication::processEvents();
  EXPECT_EQ(pcsInTree(), 0);
  EXPECT_EQ(count(kRunningCount), "0");
  EXPECT_EQ(frame_->serverStateText(), "Server not found - detecting server...");
}

}  // namespace
}  // namespace quorix::client::views
