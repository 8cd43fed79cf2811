#include "Client/Quorix/link/discovery.h"

#include <gtest/gtest.h>

#include "Platform/testing/temp_folder.h"

#include <atomic>
#include <filesystem>

#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/link/fake_server.h"
#include "Common/time_layouts.h"
#include "Common/wire_codes.h"

namespace quorix::client {
namespace {

using testing::Bytes;
using testing::FakeServer;
using testing::RecordingUi;

class FixedInventory : public InventorySource {
 public:
  std::vector<std::uint8_t> collectInventoryBuffer() override { return {2, 0, 1, 0, 'h', 1, 0, 's'}; }
};

std::atomic<bool> gTimeSync{true};
bool testTimeSync() { return gTimeSync.load(); }

class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    ASSERT_FALSE(dir_.empty());
    RememberWorkingDirectory(dir_);
    gTimeSync = true;
    DiscoveryConfig config;
    config.bindAddress = platform::kLoopbackAddress;
    config.clientUdpPort = 0;
    config.broadcastAddress = platform::kLoopbackAddress;
    config.serverUdpPort = server_.udpPort();
    config.serverTcpPort = server_.tcpPort();
    config.retryDelay = std::chrono::milliseconds(50);
    config.followUpTimeout = std::chrono::milliseconds(2000);
    config.pollTimeout = std::chrono::milliseconds(2000);
    discovery_ = std::make_unique<DiscoveryThread>(config, link_, ui_, clock_, inventory_);
    discovery_->setTimeSyncSwitch(&testTimeSync);
    discovery_->start();
    port_ = discovery_->boundPort(std::chrono::seconds(5));
    ASSERT_NE(port_, 0);
    Bytes first;
    ASSERT_TRUE(server_.nextDatagram(first));
    EXPECT_EQ(first, (Bytes{0x01, 0x10}));
  }
  void TearDown() override {
    discovery_->stop();
    RememberWorkingDirectory("");
  }
  void connect() {
    server_.sendCode(port_, SERVER_REPLY);
    ASSERT_TRUE(ui_.waitForIcon(kIconConnected));
  }
  Bytes timeDatagram(const SystemTime& t) {
    ByteWriter w;
    writeSystemTime(w, t);
    return w.take();
  }
  Bytes zoneDatagram(const TimeZoneInformation& zone) {
    ByteWriter w;
    writeTimeZoneInformation(w, zone);
    return w.take();
  }

  quorix::testing::TempFolder temp_;
  std::string dir_;
  FakeServer server_;
  RecordingUi ui_;
  ServerLink link_{ui_};
  // 2023-11-14 22:13:20 UTC, one hour east of UTC.
  platform::FakeClock clock_{1'700'000'000, 3600, TimeZoneInformation{}};
  FixedInventory inventory_;
  std::unique_ptr<DiscoveryThread> discovery_;
  std::uint16_t port_ = 0;
};

TEST_F(DiscoveryTest, SearchBroadcastsAndTheRetryTimerBroadcastsAgain) {
  ASSERT_TRUE(ui_.waitForTimer(true, IDT_DISCOVERY_RETRY));
  EXPECT_EQ(ui_.timers().front().periodMs, 10'000);
  // What the frame's retry timer does every 10 s:
  discovery_->SendUdpCode(CLI_FINDSERVER);
  Bytes again;
  ASSERT_TRUE(server_.nextDatagram(again));
  EXPECT_EQ(again, (Bytes{0x01, 0x10}));
  EXPECT_EQ(link_.trayTooltip(), "Quorix : Detecting server...");
}

TEST_F(DiscoveryTest, ReplyConnectsAndStartsBothWatchdogs) {
  connect();
  EXPECT_EQ(ui_.tooltip(), "Quorix : Connected to 127.0.0.1");
  EXPECT_EQ(link_.serverAddress(), platform::kLoopbackAddress);
  ASSERT_TRUE(ui_.waitForTimer(true, IDT_TIME_SYNC_WATCHDOG));
  bool watchdog = false, retryKilled = false;
  for (const auto& t : ui_.timers()) {
    if (t.set && t.id == IDT_SERVER_WATCHDOG) watchdog = t.periodMs == 25'000;
    if (!t.set && t.id == IDT_DISCOVERY_RETRY) retryKilled = true;
    if (t.set && t.id == IDT_TIME_SYNC_WATCHDOG) {
      EXPECT_EQ(t.periodMs, 150'000);
    }
  }
  EXPECT_TRUE(watchdog);
  EXPECT_TRUE(retryKilled);
}

TEST_F(DiscoveryTest, WatchdogExpiryReturnsToDetectingAndServerUpReconnects) {
  connect();
  link_.setAdminLoginHash("QZhash");
  link_.serverWatchdogExpired();  // 25 s without SERVER_REPLY or SERVERUP
  EXPECT_EQ(ui_.icon(), kIconDetecting);
  EXPECT_EQ(ui_.tooltip(), "Quorix : Detecting server...");
  EXPECT_EQ(link_.adminLoginHash(), "");
  server_.sendCode(port_, SERVERUP);
  ASSERT_TRUE(ui_.waitForIcon(kIconConnected));
}

TEST_F(DiscoveryTest, ServerDownDetectsAtOnceAndRestartsBroadcasts) {
  connect();
  server_.sendCode(port_, SERVERDOWN);
  ASSERT_TRUE(ui_.waitForIcon(kIconDetecting));
  ASSERT_TRUE(ui_.waitForTimer(true, IDT_DISCOVERY_RETRY));
  EXPECT_FALSE(link_.connected());
}

struct PollCase {
  const char* name;
  std::uint16_t code;
  Bytes answer;
};

class PollAnswers : public DiscoveryTest, public ::testing::WithParamInterface<PollCase> {};

TEST_P(PollAnswers, AreTheExactBytes) {
  connect();
  server_.sendCode(port_, GetParam().code);
  Bytes answer;
  ASSERT_TRUE(server_.nextConnection(answer));
  EXPECT_EQ(answer, GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PollAnswers,
    ::testing::Values(PollCase{"StatusPoll", STATUS_POLL, {0x03, 0x10, 0x04, 0x10}},
                      PollCase{"ClientStatus", CLIENT_STATUS, {0x27, 0x10}},
                      PollCase{"SystemInfo", SYSTEM_INFO, {0x02, 0x10, 2, 0, 1, 0, 'h', 1, 0, 's'}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiscoveryTest, PollBeforeConnectingAndOverLongDatagramsAreIgnored) {
  server_.sendCode(port_, STATUS_POLL);                  // not connected yet
  server_.sendTo(port_, Bytes{0x01, 0x30, 0x00});        // SERVER_REPLY with a byte too many
  server_.sendTo(port_, Bytes(300, 0x01));               // truncated on receipt
  connect();
  server_.sendCode(port_, CLIENT_STATUS);
  Bytes answer;
  ASSERT_TRUE(server_.nextConnection(answer));
  EXPECT_EQ(answer, (Bytes{0x27, 0x10}));  // the first answer is to the last poll
}

TEST_F(DiscoveryTest, TimeBroadcastEndsTheSearchAndSetsTheClockWhenAllowed) {
  SystemTime server{2024, 3, 5, 12, 8, 30, 15, 0};
  server_.sendCode(port_, SYS_TIME);
  server_.sendTo(port_, timeDatagram(server));
  server_.sendTo(port_, zoneDatagram(clock_.timeZone()));
  ASSERT_TRUE(ui_.waitForIcon(kIconSynchronised));
  ASSERT_TRUE(clock_.lastSetTime().has_value());
  EXPECT_EQ(*clock_.lastSetTime(), server);
  EXPECT_TRUE(link_.synchronised());
}

TEST_F(DiscoveryTest, TimeBroadcastWithSyncOffChangesNothing) {
  gTimeSync = false;
  connect();
  server_.sendCode(port_, SYS_TIME);
  server_.sendTo(port_, timeDatagram(SystemTime{2024, 3, 5, 12, 8, 30, 15, 0}));
  server_.sendTo(port_, zoneDatagram(clock_.timeZone()));
  server_.sendCode(port_, CLIENT_STATUS);  // answered only after the time update
  Bytes answer;
  ASSERT_TRUE(server_.nextConnection(answer));
  EXPECT_FALSE(clock_.lastSetTime().has_value());
  EXPECT_FALSE(link_.synchronised());
  EXPECT_EQ(ui_.icon(), kIconConnected);
}

TEST_F(DiscoveryTest, FailedClockSetIsNotMarkedSynchronised) {
  clock_.allowSetting(false);
  connect();
  server_.sendCode(port_, SYS_TIME);
  server_.sendTo(port_, timeDatagram(SystemTime{2024, 3, 5, 12, 8, 30, 15, 0}));
  server_.sendTo(port_, zoneDatagram(clock_.timeZone()));
  server_.sendCode(port_, CLIENT_STATUS);
  Bytes answer;
  ASSERT_TRUE(server_.nextConnection(answer));
  EXPECT_FALSE(link_.synchronised());
  EXPECT_EQ(ui_.icon(), kIconConnected);
}

}  // namespace
}  // namespace quorix::client
