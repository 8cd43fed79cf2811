#include "Client/Quorix/link/discovery.h"

#include <gtest/gtest.h>

#include "Platform/testing/temp_folder.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/link/fake_server.h"
#include "Common/time_layouts.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/testing/eventually.h"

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

// Counts the zones it is asked to set; never touches the machine's.
class CountingZoneSetter : public TimeZoneSetter {
 public:
  bool setTimeZone(const TimeZoneInformation&) override {
    ++calls;
    return true;
  }
  std::atomic<int> calls{0};
};

// Another machine on loopback: 127.0.0.2, which runs no server.
constexpr std::uint32_t kLoopbackStranger = 0x7F000002;
// How far apart the questions after a SERVERDOWN are.
constexpr std::chrono::milliseconds kCheckEvery{300};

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
    config.serverDownSettle = settle_;
    config.serverAnswerTimeout = std::chrono::milliseconds(2000);
    config.serverDownCheckEvery = kCheckEvery;
    discovery_ = std::make_unique<DiscoveryThread>(config, link_, ui_, clock_, inventory_, &zones_);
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
  // A zone one hour west of the client's.
  static TimeZoneInformation otherZone() {
    TimeZoneInformation zone;
    zone.bias = 60;
    return zone;
  }
  // Sends bytes to the client from the stranger's address.
  void sendFromStranger(const Bytes& bytes) {
    if (!stranger_.valid()) {
      ASSERT_TRUE(platform::openDatagramSocket({kLoopbackStranger, 0}, false, stranger_).ok());
    }
    ASSERT_TRUE(platform::sendDatagram(stranger_, {platform::kLoopbackAddress, port_}, bytes).ok());
  }
  void sendCodeFromStranger(std::uint16_t code) {
    Bytes bytes(2);
    storeU16(bytes.data(), code);
    sendFromStranger(bytes);
  }
  std::string log() const {
    std::ifstream in(dir_ + "/" + kClientLogName);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool logged(const std::string& line) const {
    return quorix::testing::eventually([&] { return log().find(line) != std::string::npos; },
                                       std::chrono::seconds(5), std::chrono::milliseconds(5));
  }
  // Proves that every datagram sent before has been served: the discovery
  // thread reads its datagrams in order and answers a poll before the next.
  void expectPollAnswered() {
    server_.sendCode(port_, CLIENT_STATUS);
    Bytes answer;
    ASSERT_TRUE(server_.nextConnection(answer));
    EXPECT_EQ(answer, (Bytes{0x27, 0x10}));
  }

  quorix::testing::TempFolder temp_;
  std::string dir_;
  std::chrono::milliseconds settle_{50};
  FakeServer server_;
  RecordingUi ui_;
  ServerLink link_{ui_};
  // 2023-11-14 22:13:20 UTC, one hour east of UTC.
  platform::FakeClock clock_{1'700'000'000, 3600, TimeZoneInformation{}};
  FixedInventory inventory_;
  CountingZoneSetter zones_;
  std::unique_ptr<DiscoveryThread> discovery_;
  std::uint16_t port_ = 0;
  platform::Socket stranger_;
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

// A SERVERDOWN, from the server's address or made up with it, is believed
// only once the server is no longer there when the client asks it, again
// and again: a server that takes the connection is there, even when it is
// too busy to answer in time.
enum class ServerThen { Answers, TakesTheConnectionOnly, Gone };

struct ServerDownCase {
  const char* name;
  ServerThen server;
};

class ServerDown : public DiscoveryTest, public ::testing::WithParamInterface<ServerDownCase> {};

TEST_P(ServerDown, GivesTheServerUpOnlyWhenItIsNoLongerThere) {
  connect();
  const bool gone = GetParam().server == ServerThen::Gone;
  server_.setAnswering(GetParam().server == ServerThen::Answers);
  if (gone) server_.setGone(true);
  const std::size_t timersBefore = ui_.timers().size();
  const auto sent = std::chrono::steady_clock::now();
  server_.sendCode(port_, SERVERDOWN);
  // What a stranger sends next: its own announcement and its own time.
  const auto strangerTakesOver = [this] {
    sendCodeFromStranger(SERVERUP);
    sendCodeFromStranger(SYS_TIME);
    sendFromStranger(timeDatagram(SystemTime{2024, 3, 5, 12, 8, 30, 15, 0}));
    sendFromStranger(zoneDatagram(otherZone()));
  };
  if (!gone) {
    strangerTakesOver();
    ASSERT_TRUE(logged("SERVERDOWN from 127.0.0.1 refused: the server still answers")) << log();
    EXPECT_TRUE(server_.waitForVersionQuestions(1));
    EXPECT_TRUE(logged("SERVERUP from 127.0.0.2 refused: not the server")) << log();
    EXPECT_TRUE(logged("SYS_TIME from 127.0.0.2 refused: not the server")) << log();
    expectPollAnswered();
    EXPECT_EQ(server_.versionQuestions(), 1);  // there at the first question
    EXPECT_TRUE(link_.connected());
    EXPECT_EQ(link_.serverAddress(), platform::kLoopbackAddress);
    EXPECT_EQ(ui_.tooltip(), "Quorix : Connected to 127.0.0.1");
    // No search was started again.
    const std::vector<RecordingUi::TimerCall> timers = ui_.timers();
    for (std::size_t i = timersBefore; i < timers.size(); ++i) {
      EXPECT_FALSE(timers[i].set && timers[i].id == IDT_DISCOVERY_RETRY);
    }
  } else {
    ASSERT_TRUE(ui_.waitForIcon(kIconDetecting));
    // Asked three times, the questions kCheckEvery apart, before giving up.
    EXPECT_GE(std::chrono::steady_clock::now() - sent, settle_ + 2 * kCheckEvery);
    ASSERT_TRUE(ui_.waitForTimer(true, IDT_DISCOVERY_RETRY));
    EXPECT_FALSE(link_.connected());
    // Now another machine may become the server, but its time is not taken:
    // nothing answers at its address.
    strangerTakesOver();
    ASSERT_TRUE(ui_.waitForIcon(kIconConnected));
    EXPECT_EQ(link_.serverAddress(), kLoopbackStranger);
    EXPECT_TRUE(logged("SYS_TIME from 127.0.0.2 refused: the server does not answer")) << log();
  }
  EXPECT_FALSE(clock_.lastSetTime().has_value());
  EXPECT_EQ(zones_.calls.load(), 0);
  EXPECT_FALSE(link_.synchronised());
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerDown,
                         ::testing::Values(ServerDownCase{"MadeUpWhileTheServerAnswers", ServerThen::Answers},
                                           ServerDownCase{"MadeUpWhileTheServerIsTooBusyToAnswer",
                                                          ServerThen::TakesTheConnectionOnly},
                                           ServerDownCase{"FromAServerThatWent", ServerThen::Gone}),
                         [](const auto& info) { return std::string(info.param.name); });

// A server given up is taken back as soon as it announces itself again,
// though another machine was taken meanwhile.
TEST_F(DiscoveryTest, AServerThatCameBackIsTakenBackFromTheOneTakenMeanwhile) {
  connect();
  server_.setGone(true);
  server_.sendCode(port_, SERVERDOWN);
  ASSERT_TRUE(ui_.waitForIcon(kIconDetecting));
  sendCodeFromStranger(SERVERUP);
  ASSERT_TRUE(ui_.waitForIcon(kIconConnected));
  ASSERT_EQ(link_.serverAddress(), kLoopbackStranger);
  server_.setGone(false);
  server_.sendCode(port_, SERVERUP);
  expectPollAnswered();  // polls count from the server again
  EXPECT_EQ(link_.serverAddress(), platform::kLoopbackAddress);
  EXPECT_EQ(ui_.tooltip(), "Quorix : Connected to 127.0.0.1");
  EXPECT_EQ(link_.formerServer(), 0u);
  // And the one taken meanwhile is now a stranger again.
  sendCodeFromStranger(SERVERUP);
  EXPECT_TRUE(logged("SERVERUP from 127.0.0.2 refused: not the server")) << log();
}

// A check that waits long enough for every repeated SERVERDOWN to arrive
// before it is due.
class ServerDownRepeated : public DiscoveryTest {
 protected:
  ServerDownRepeated() { settle_ = std::chrono::seconds(2); }
};

TEST_F(ServerDownRepeated, JoinsTheCheckUnderWay) {
  connect();
  for (int i = 0; i < 20; ++i) server_.sendCode(port_, SERVERDOWN);
  ASSERT_TRUE(logged("SERVERDOWN from 127.0.0.1 refused: the server still answers")) << log();
  expectPollAnswered();
  EXPECT_EQ(server_.versionQuestions(), 1);
  EXPECT_TRUE(link_.connected());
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
  server_.sendTo(port_, zoneDatagram(otherZone()));
  ASSERT_TRUE(ui_.waitForIcon(kIconSynchronised));
  ASSERT_TRUE(clock_.lastSetTime().has_value());
  EXPECT_EQ(*clock_.lastSetTime(), server);
  EXPECT_TRUE(link_.synchronised());
  expectPollAnswered();
  EXPECT_EQ(zones_.calls.load(), 1);
  // The server was asked once; its next broadcasts are taken at once.
  EXPECT_TRUE(server_.waitForVersionQuestions(1));
  server_.sendCode(port_, SYS_TIME);
  server_.sendTo(port_, timeDatagram(server));
  server_.sendTo(port_, zoneDatagram(otherZone()));
  expectPollAnswered();
  EXPECT_EQ(server_.versionQuestions(), 1);
}

TEST_F(DiscoveryTest, TimeFromAServerThatDoesNotAnswerIsNotTaken) {
  server_.setAnswering(false);
  server_.sendCode(port_, SYS_TIME);
  server_.sendTo(port_, timeDatagram(SystemTime{2024, 3, 5, 12, 8, 30, 15, 0}));
  server_.sendTo(port_, zoneDatagram(otherZone()));
  // The search ends all the same.
  ASSERT_TRUE(ui_.waitForIcon(kIconConnected));
  expectPollAnswered();
  EXPECT_TRUE(logged("SYS_TIME from 127.0.0.1 refused: the server does not answer")) << log();
  EXPECT_FALSE(clock_.lastSetTime().has_value());
  EXPECT_EQ(zones_.calls.load(), 0);
  EXPECT_FALSE(link_.synchronised());
  // Once it answers, its time is taken.
  server_.setAnswering(true);
  server_.sendCode(port_, SYS_TIME);
  server_.sendTo(port_, timeDatagram(SystemTime{2024, 3, 5, 12, 8, 30, 15, 0}));
  server_.sendTo(port_, zoneDatagram(otherZone()));
  ASSERT_TRUE(ui_.waitForIcon(kIconSynchronised));
  EXPECT_TRUE(clock_.lastSetTime().has_value());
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
  EXPECT_EQ(server_.versionQuestions(), 0);  // nothing to take, nothing asked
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
