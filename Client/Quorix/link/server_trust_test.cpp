#include "Client/Quorix/link/server_trust.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "Client/Quorix/link/fake_server.h"
#include "Client/Quorix/link/server_link.h"
#include "Client/Quorix/settings/client_log.h"
#include "Common/wire_codes.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

// Addresses as numbers only: nothing is sent in these tests.
constexpr std::uint32_t kServer = 0xC612000A;    // 198.18.0.10
constexpr std::uint32_t kStranger = 0xC612000C;  // 198.18.0.12
constexpr std::uint32_t kFormer = 0xC612000B;    // 198.18.0.11, the server given up last

struct SearchCase {
  const char* name;
  std::uint16_t code;
  DatagramVerdict verdict;
};

class SearchDatagrams : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchDatagrams, OnlyTheAnswersNameTheServer) {
  EXPECT_EQ(judgeSearchDatagram(GetParam().code), GetParam().verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SearchDatagrams,
    ::testing::Values(SearchCase{"ServerReply", SERVER_REPLY, DatagramVerdict::TakeAndAct},
                      SearchCase{"ServerUp", SERVERUP, DatagramVerdict::TakeAndAct},
                      SearchCase{"SysTime", SYS_TIME, DatagramVerdict::TakeAndAct},
                      SearchCase{"ServerDown", SERVERDOWN, DatagramVerdict::Ignore},
                      SearchCase{"StatusPoll", STATUS_POLL, DatagramVerdict::Ignore},
                      SearchCase{"SystemInfo", SYSTEM_INFO, DatagramVerdict::Ignore},
                      SearchCase{"ClientStatus", CLIENT_STATUS, DatagramVerdict::Ignore},
                      SearchCase{"ApiServerReply", API_SERVER_REPLY, DatagramVerdict::Ignore},
                      SearchCase{"UnknownCode", 0x7777, DatagramVerdict::Ignore}),
    [](const auto& info) { return std::string(info.param.name); });

struct ServingCase {
  const char* name;
  std::uint16_t code;
  std::uint32_t source;
  bool connected;
  DatagramVerdict verdict;
  std::uint32_t former = 0;
};

class ServingDatagrams : public ::testing::TestWithParam<ServingCase> {};

TEST_P(ServingDatagrams, CountOnlyFromTheServerWhileItAnswers) {
  const ServingCase& c = GetParam();
  EXPECT_EQ(judgeServingDatagram(c.code, c.source, kServer, c.connected, c.former), c.verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ServingDatagrams,
    ::testing::Values(
        ServingCase{"ServerUpFromServer", SERVERUP, kServer, true, DatagramVerdict::Act},
        ServingCase{"ServerUpFromStrangerWhileConnected", SERVERUP, kStranger, true, DatagramVerdict::Refuse},
        ServingCase{"ServerUpFromStrangerAfterServerWent", SERVERUP, kStranger, false, DatagramVerdict::TakeAndAct},
        ServingCase{"ServerUpFromServerAfterItWent", SERVERUP, kServer, false, DatagramVerdict::Act},
        ServingCase{"ReplyFromStrangerWhileConnected", SERVER_REPLY, kStranger, true, DatagramVerdict::Refuse},
        ServingCase{"ReplyFromStrangerAfterServerWent", SERVER_REPLY, kStranger, false, DatagramVerdict::TakeAndAct},
        ServingCase{"ServerDownFromServer", SERVERDOWN, kServer, true, DatagramVerdict::Check},
        ServingCase{"ServerDownFromServerAfterItWent", SERVERDOWN, kServer, false, DatagramVerdict::Act},
        ServingCase{"ServerDownFromStranger", SERVERDOWN, kStranger, true, DatagramVerdict::Refuse},
        ServingCase{"ServerDownFromStrangerAfterServerWent", SERVERDOWN, kStranger, false, DatagramVerdict::Refuse},
        ServingCase{"TimeFromServer", SYS_TIME, kServer, true, DatagramVerdict::Act},
        ServingCase{"TimeFromServerAfterItWent", SYS_TIME, kServer, false, DatagramVerdict::Act},
        ServingCase{"TimeFromStranger", SYS_TIME, kStranger, true, DatagramVerdict::Refuse},
        ServingCase{"TimeFromStrangerAfterServerWent", SYS_TIME, kStranger, false, DatagramVerdict::Refuse},
        ServingCase{"InventoryPollFromServer", SYSTEM_INFO, kServer, true, DatagramVerdict::Act},
        ServingCase{"InventoryPollFromStranger", SYSTEM_INFO, kStranger, true, DatagramVerdict::Refuse},
        ServingCase{"StatusPollFromStranger", STATUS_POLL, kStranger, true, DatagramVerdict::Refuse},
        ServingCase{"ClientStatusFromStranger", CLIENT_STATUS, kStranger, false, DatagramVerdict::Refuse},
        ServingCase{"PollFromServerAfterItWent", STATUS_POLL, kServer, false, DatagramVerdict::Ignore},
        ServingCase{"ApiServerReplyFromStranger", API_SERVER_REPLY, kStranger, true, DatagramVerdict::Ignore},
        ServingCase{"UnknownCodeFromServer", 0x7777, kServer, true, DatagramVerdict::Ignore},
        // The server given up last comes back, whoever was taken meanwhile.
        ServingCase{"ServerUpFromTheFormerServer", SERVERUP, kFormer, true, DatagramVerdict::TakeAndAct, kFormer},
        ServingCase{"ReplyFromTheFormerServer", SERVER_REPLY, kFormer, true, DatagramVerdict::TakeAndAct, kFormer},
        ServingCase{"ServerDownFromTheFormerServer", SERVERDOWN, kFormer, true, DatagramVerdict::Refuse, kFormer},
        ServingCase{"TimeFromTheFormerServer", SYS_TIME, kFormer, true, DatagramVerdict::Refuse, kFormer},
        ServingCase{"PollFromTheFormerServer", STATUS_POLL, kFormer, true, DatagramVerdict::Refuse, kFormer},
        ServingCase{"ServerUpFromStrangerWhileAFormerServerIsKnown", SERVERUP, kStranger, true,
                    DatagramVerdict::Refuse, kFormer}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServingDatagramsWithoutServer, NothingCountsFromAddressZero) {
  // No server taken yet: a datagram that claims address 0 is not the server's.
  EXPECT_EQ(judgeServingDatagram(STATUS_POLL, 0, 0, true), DatagramVerdict::Refuse);
  EXPECT_EQ(judgeServingDatagram(SYS_TIME, 0, 0, false), DatagramVerdict::Refuse);
}

TEST(ServerLinkTrust, OrdersCountOnlyFromTheConnectedServerAndALoginStaysWithItsServer) {
  testing::RecordingUi ui;
  ServerLink link(ui);
  EXPECT_FALSE(link.isConnectedServer(0));
  EXPECT_FALSE(link.isServer(0));
  link.setServerAddress(kServer);
  EXPECT_FALSE(link.isConnectedServer(kServer));  // taken, not yet connected
  EXPECT_TRUE(link.isServer(kServer));
  link.serverFound();
  EXPECT_TRUE(link.isConnectedServer(kServer));
  EXPECT_FALSE(link.isConnectedServer(kStranger));
  EXPECT_FALSE(link.isServer(kStranger));
  link.setAdminLoginHash("QZhash");
  link.setServerAddress(kServer);  // the same server again
  EXPECT_EQ(link.adminLoginHash(), "QZhash");
  link.serverStateUpdate(SERVERDOWN);
  EXPECT_FALSE(link.isConnectedServer(kServer));
  EXPECT_TRUE(link.isServer(kServer));  // its notes still count
  link.setServerAddress(kStranger);  // another server took over
  EXPECT_EQ(link.adminLoginHash(), "");
  EXPECT_FALSE(link.isServer(kServer));
}

// The server given up last is remembered until it is taken again.
TEST(ServerLinkTrust, TheServerGivenUpIsRememberedUntilItIsTakenBack) {
  struct GivingUp {
    const char* name;
    void (*giveUp)(ServerLink& link);
  };
  const GivingUp ways[] = {{"ServerDown", [](ServerLink& l) { l.serverStateUpdate(SERVERDOWN); }},
                           {"Watchdog", [](ServerLink& l) { l.serverWatchdogExpired(); }}};
  for (const GivingUp& way : ways) {
    testing::RecordingUi ui;
    ServerLink link(ui);
    link.setServerAddress(kServer);
    link.serverFound();
    EXPECT_EQ(link.formerServer(), 0u) << way.name;
    way.giveUp(link);
    EXPECT_EQ(link.formerServer(), kServer) << way.name;
    way.giveUp(link);  // given up again while gone: still the same one
    EXPECT_EQ(link.formerServer(), kServer) << way.name;
    link.setServerAddress(kStranger);  // taken meanwhile
    link.serverStateUpdate(SERVERUP);
    EXPECT_EQ(link.formerServer(), kServer) << way.name;
    link.setServerAddress(kServer);  // back
    EXPECT_EQ(link.formerServer(), 0u) << way.name;
  }
}

// Whose answer the link remembers, and when it forgets it.
struct AnswerCase {
  const char* name;
  void (*after)(ServerLink& link);
  bool remembered;
};

class ServerAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ServerAnswers, CountOnlyForTheServerThatGaveThem) {
  testing::RecordingUi ui;
  ServerLink link(ui);
  EXPECT_FALSE(link.hasServerAnswered());
  link.setServerAddress(kServer);
  link.serverFound();
  link.serverAnswered(kServer);
  ASSERT_TRUE(link.hasServerAnswered());
  GetParam().after(link);
  EXPECT_EQ(link.hasServerAnswered(), GetParam().remembered);
}

INSTANTIATE_TEST_SUITE_P(
    Links, ServerAnswers,
    ::testing::Values(AnswerCase{"ServerUpAgain", [](ServerLink& l) { l.serverStateUpdate(SERVERUP); }, true},
                      AnswerCase{"AnotherServerTaken", [](ServerLink& l) { l.setServerAddress(kStranger); }, false},
                      AnswerCase{"ServerGivenUp", [](ServerLink& l) { l.serverStateUpdate(SERVERDOWN); }, false},
                      AnswerCase{"WatchdogExpired", [](ServerLink& l) { l.serverWatchdogExpired(); }, false},
                      AnswerCase{"AStrangerAnswered", [](ServerLink& l) { l.serverAnswered(kStranger); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerLinkTrust, ANoteWhileNoServerIsConnectedWaitsForItsSenderToBeTaken) {
  testing::RecordingUi ui;
  ServerLink link(ui);
  // No server yet and none coming: the wait ends with its time.
  EXPECT_FALSE(link.isOrBecomesServer(kServer, std::chrono::milliseconds(1)));
  std::thread search([&link] { link.setServerAddress(kServer); });
  EXPECT_TRUE(link.isOrBecomesServer(kServer, std::chrono::seconds(30)));
  search.join();
  // The server went: another machine's note waits for it to be taken.
  link.serverStateUpdate(SERVERDOWN);
  std::thread next([&link] { link.setServerAddress(kStranger); });
  EXPECT_TRUE(link.isOrBecomesServer(kStranger, std::chrono::seconds(30)));
  next.join();
  // While a server is connected the answer comes at once.
  link.serverFound();
  EXPECT_FALSE(link.isOrBecomesServer(kServer, std::chrono::seconds(30)));
}

class RefusalLogTest : public ::testing::Test {
 protected:
  void SetUp() override { RememberWorkingDirectory(temp_.path()); }
  void TearDown() override { RememberWorkingDirectory(""); }
  std::vector<std::string> lines() const {
    std::ifstream in(temp_.path() + "/" + kClientLogName);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  quorix::testing::TempFolder temp_;
  RefusalLog log_;
};

TEST_F(RefusalLogTest, DatagramsAreLoggedOncePerSenderAndKind) {
  EXPECT_TRUE(log_.refuseOnce(requestName(SERVERUP), kStranger));
  EXPECT_FALSE(log_.refuseOnce(requestName(SERVERUP), kStranger));
  EXPECT_TRUE(log_.refuseOnce(requestName(SYS_TIME), kStranger));
  EXPECT_TRUE(log_.refuseOnce(kTimeDatagramName, kStranger));
  EXPECT_TRUE(log_.refuseOnce(requestName(SERVERUP), kStranger + 1));
  EXPECT_EQ(lines(), (std::vector<std::string>{"SERVERUP from 198.18.0.12 refused: not the server, Code = 13",
                                               "SYS_TIME from 198.18.0.12 refused: not the server, Code = 13",
                                               "Time datagram from 198.18.0.12 refused: not the server, Code = 13",
                                               "SERVERUP from 198.18.0.13 refused: not the server, Code = 13"}));
}

TEST_F(RefusalLogTest, TheSameDatagramRefusedForAnotherReasonHasALineOfItsOwn) {
  EXPECT_TRUE(log_.refuseOnce(requestName(SERVERDOWN), kServer, kServerStillAnswers));
  EXPECT_FALSE(log_.refuseOnce(requestName(SERVERDOWN), kServer, kServerStillAnswers));
  EXPECT_TRUE(log_.refuseOnce(requestName(SYS_TIME), kServer, kServerDoesNotAnswer));
  EXPECT_TRUE(log_.refuseOnce(requestName(SYS_TIME), kServer));
  EXPECT_EQ(lines(),
            (std::vector<std::string>{"SERVERDOWN from 198.18.0.10 refused: the server still answers, Code = 13",
                                      "SYS_TIME from 198.18.0.10 refused: the server does not answer, Code = 13",
                                      "SYS_TIME from 198.18.0.10 refused: not the server, Code = 13"}));
}

TEST_F(RefusalLogTest, OrdersAreLoggedEachTime) {
  EXPECT_TRUE(log_.refuseEach(requestName(COPY_EXECUTE_APP), kStranger));
  EXPECT_TRUE(log_.refuseEach(requestName(COPY_EXECUTE_APP), kStranger));
  EXPECT_TRUE(log_.refuseEach(requestName(BACKUP_REQUEST), kStranger));
  EXPECT_TRUE(log_.refuseEach(requestName(MESSAGE), kStranger));
  EXPECT_TRUE(log_.refuseEach(requestName(API_MESSAGE), kStranger));
  EXPECT_TRUE(log_.refuseEach(requestName(MESSAGE_ACK), kStranger));
  EXPECT_EQ(lines(),
            (std::vector<std::string>{"Remote install order from 198.18.0.12 refused: not the server, Code = 13",
                                      "Remote install order from 198.18.0.12 refused: not the server, Code = 13",
                                      "Backup request from 198.18.0.12 refused: not the server, Code = 13",
                                      "Note from 198.18.0.12 refused: not the server, Code = 13",
                                      "Note from 198.18.0.12 refused: not the server, Code = 13",
                                      "Delivery report from 198.18.0.12 refused: not the server, Code = 13"}));
}

// A flood of forged senders is written a few lines a minute (one for each
// of the first addresses named) and counted, and a stranger's order that
// comes later is still logged.
TEST_F(RefusalLogTest, AFloodIsCountedAndALaterOrderIsStillLogged) {
  constexpr std::uint32_t kForged = 2000;
  constexpr std::size_t kNamed = CountedClientLog::kAddressesNamed;
  {
    RefusalLog log;
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < kForged; ++i) written += log.refuseOnce(requestName(SERVERUP), kStranger + i) ? 1 : 0;
    EXPECT_EQ(written, kNamed);
    EXPECT_TRUE(log.refuseEach(requestName(COPY_EXECUTE_APP), kStranger));
    // The log ends here: what it counted gets its summary.
  }
  const std::vector<std::string> written = lines();
  ASSERT_EQ(written.size(), kNamed + 2);
  EXPECT_EQ(written[kNamed], "Remote install order from 198.18.0.12 refused: not the server, Code = 13");
  EXPECT_EQ(written.back(),
            "SERVERUP from * refused: not the server (repeated " + std::to_string(kForged - kNamed) +
                " more times in the last minute, from more than 256 addresses, 1 of them from 198.18.0." +
                std::to_string(12 + kNamed) + "), Code = 13");
}

}  // namespace
}  // namespace quorix::client
