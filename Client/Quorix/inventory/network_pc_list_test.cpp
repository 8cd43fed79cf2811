#include "Client/Quorix/inventory/network_pc_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "Client/Quorix/inventory/request_test_support.h"
#include "Client/Quorix/inventory/scripted_server.h"
#include "Client/Quorix/inventory/system_info_tabs.h"
#include "Common/wire_codes.h"

namespace quorix::client {
namespace {

using testing::Bytes;
using testing::entriesOf;
using testing::PcEntry;
using testing::ScriptedServer;
using testing::statusReply;

const std::vector<PcEntry> kOffice = {
    {"MYPC01", "Windows 2000", kPcRunning},  {"ws-ACCOUNTS", "Windows 2000", kPcUpWithoutClient},
    {"lab", "Windows 2000", kPcDown},        {"desk1", "Debian GNU/Linux 12 (bookworm)", kPcRunning},
    {"old", "windows xp", kPcDown},          {"unknown", "", kPcUpWithoutClient},
};

TEST(ParseList, FoldsNamesKeepsOsTextsAndStopsAtADamagedEntry) {
  struct Case {
    const char* name;
    Bytes entries;
    int count;
    PcListParse result;
    std::vector<std::string> names;
  };
  Bytes damaged = entriesOf({{"alpha", "Windows 98", kPcRunning}, {"beta", "Windows NT", kPcDown}});
  damaged.resize(damaged.size() - 3);  // beta's OS text is cut
  const Case cases[] = {
      {"TwoEntries", entriesOf({{"MYPC01", "Windows 2000", kPcRunning}, {"mypc02", "", kPcDown}}), 2,
       PcListParse::Ok, {"Mypc01", "Mypc02"}},
      {"CountZero", entriesOf({{"a", "", kPcDown}}), 0, PcListParse::NoEntries, {}},
      {"NegativeCount", {}, -1, PcListParse::NoEntries, {}},
      {"DamagedSecondEntry", damaged, 2, PcListParse::RunsPastEnd, {"Alpha"}},
      {"MoreAnnouncedThanSent", entriesOf({{"a", "", kPcDown}}), 2, PcListParse::RunsPastEnd, {"A"}},
      {"EmptyName", entriesOf({{"", "Windows 95", kPcRunning}}), 1, PcListParse::Ok, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PcListNode> nodes;
    EXPECT_EQ(ParseList(c.entries, c.count, nodes), c.result);
    ASSERT_EQ(nodes.size(), c.names.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i].name, c.names[i]);
  }
}

TEST(CapitaliseName, FirstLetterUpperTheRestLower) {
  EXPECT_EQ(CapitaliseName("ws-ACCOUNTS"), "Ws-accounts");
  EXPECT_EQ(CapitaliseName("mypc01"), "Mypc01");
  EXPECT_EQ(CapitaliseName("MYPC01"), "Mypc01");
  EXPECT_EQ(CapitaliseName("9LIVES"), "9lives");
  EXPECT_EQ(CapitaliseName(""), "");
  EXPECT_EQ(CapitaliseName("\xC9T\xC9"), "\xC9t\xC9");  // bytes above ASCII stay
}

// A list whose notice records what the worker reported.
class PcListFixture : public ::testing::Test {
 protected:
  std::unique_ptr<CNetworkPcList> listAt(std::uint16_t port,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    auto list = std::make_unique<CNetworkPcList>([port, timeout] { return testing::loopbackTarget(port, timeout); });
    list->SetNotice([this](bool success) { notices_.post(success ? 1 : 0, 0); });
    return list;
  }
  // Waits for the next notice and handles it as the main frame does.
  CNetworkPcList::Outcome complete(CNetworkPcList& list) {
    const int expected = handled_ + 1;
    EXPECT_TRUE(notices_.waitFor(expected));
    ++handled_;
    EXPECT_TRUE(list.busy());  // cleared on the UI thread, not by the worker
    CNetworkPcList::Outcome outcome = list.OnRequestDone();
    EXPECT_FALSE(list.busy());
    EXPECT_EQ(notices_.at(static_cast<std::size_t>(handled_ - 1)).first, outcome.success ? 1 : 0);
    return outcome;
  }
  testing::RecordedNotices notices_;
  int handled_ = 0;
};

struct ReplyCase {
  const char* name;
  Bytes reply;
  bool success;
  const char* message;
  int count;
  std::vector<std::string> names;
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

const Bytes kTwo = entriesOf({{"MYPC01", "Windows 2000", kPcRunning}, {"ws-ACCOUNTS", "", kPcDown}});
Bytes cut(Bytes bytes, std::size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

const ReplyCase kReplies[] = {
    {"TwoPcs", statusReply(MACHINE_STATUS, 2, kTwo), true, "", 2, {"Mypc01", "Ws-accounts"}},
    {"CountZeroIsAFailure", statusReply(MACHINE_STATUS, 0, {}), false, "The server sent no PC in its list.", 0, {}},
    {"OtherReplyCode", statusReply(MACHINE_INFO, 2, kTwo), false, "Quorix server is not responding.", 0, {}},
    {"ClosedWithoutReply", {}, false, "Quorix server is not responding.", 0, {}},
    {"CodeCutShort", {0x07}, false, "Quorix server is not responding.", 0, {}},
    {"LengthMissingKeepsTheCount", {0x07, 0x20, 0x05, 0x00}, false, "Quorix server is not responding.", 5, {}},
    {"EntriesCutShort", cut(statusReply(MACHINE_STATUS, 2, kTwo), 4), false, "Quorix server is not responding.", 2,
     {}},
    {"EntryRunsPastTheLength", statusReply(MACHINE_STATUS, 3, kTwo), false,
     "The list of PCs from the server is damaged.", 3, {"Mypc01", "Ws-accounts"}},
};

class PcListReplyTest : public PcListFixture, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(PcListReplyTest, SendsMachineStatusAndReadsTheReply) {
  ScriptedServer server(testing::readExactly(2), GetParam().reply);
  auto list = listAt(server.port());
  ASSERT_EQ(list->RequestList(), 1);
  const CNetworkPcList::Outcome outcome = complete(*list);
  EXPECT_EQ(server.received(), (Bytes{0x07, 0x20}));
  EXPECT_EQ(outcome.success, GetParam().success);
  EXPECT_EQ(outcome.message.text, GetParam().message);
  EXPECT_EQ(outcome.message.icon, platform::MessageBoxIcon::Information);
  EXPECT_EQ(list->GetCount(), GetParam().count);
  std::vector<std::string> names;
  for (const PcListNode* n = list->GetHead(); n != nullptr; n = n->next) names.push_back(n->name);
  EXPECT_EQ(names, GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(PcList, PcListReplyTest, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PcListFixture, ConnectFailuresSayWhichStepFailed) {
  auto refused = listAt(testing::closedPort());
  ASSERT_EQ(refused->RequestList(), 1);
  EXPECT_EQ(complete(*refused).message.text, "Socket Error. Unable to Connect.");

  CNetworkPcList noServer([] { return ServerTarget{0, kServerTcpPort, std::chrono::milliseconds(300)}; });
  noServer.SetNotice([this](bool success) { notices_.post(success, 0); });
  ASSERT_EQ(noServer.RequestList(), 1);
  EXPECT_EQ(complete(noServer).message.text, "Socket Error. Unable to Connect.");
}

TEST_F(PcListFixture, OneRequestAtATimeAndTheNextAsSoonAsTheLastWasHandled) {
  // The server takes the request and says nothing: the worker waits for its deadline.
  ScriptedServer silent(testing::readExactly(2), {}, true);
  // The second request goes to a server that answers.
  ScriptedServer answering(testing::readExactly(2), statusReply(MACHINE_STATUS, 2, kTwo));
  std::uint16_t port = silent.port();
  CNetworkPcList list([&port] { return testing::loopbackTarget(port, std::chrono::milliseconds(300)); });
  list.SetNotice([this](bool success) { notices_.post(success ? 1 : 0, 0); });
  ASSERT_EQ(list.RequestList(), 1);
  EXPECT_TRUE(list.busy());
  EXPECT_EQ(list.RequestList(), 0);  // refused while one runs
  EXPECT_EQ(list.FreeList(), 1);     // and nothing is freed under it
  EXPECT_EQ(complete(list).message.text, "Quorix server is not responding.");

  port = answering.port();
  EXPECT_EQ(list.RequestList(), 1);
  EXPECT_TRUE(complete(list).success);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.FreeList(), 1);
  EXPECT_EQ(list.GetHead(), nullptr);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(PcListFixture, CountsByStateAndByOsTextIgnoringCase) {
  ScriptedServer server(testing::readExactly(2),
                        statusReply(MACHINE_STATUS, static_cast<std::uint16_t>(kOffice.size()), entriesOf(kOffice)));
  auto list = listAt(server.port());
  ASSERT_EQ(list->RequestList(), 1);
  ASSERT_TRUE(complete(*list).success);
  EXPECT_EQ(list->CountRunning(), 2);
  EXPECT_EQ(list->CountUpWithoutClient(), 2);
  EXPECT_EQ(list->CountDown(), 2);
  EXPECT_EQ(list->CountWindows2000(), 3);
  EXPECT_EQ(list->CountWindowsXP(), 1);  // "windows xp" counts
  EXPECT_EQ(list->CountWindows95() + list->CountWindows98() + list->CountWindowsNT() + list->CountWindowsME(), 0);
  EXPECT_EQ(list->GetCount(), 6);
  const PcListNode* second = list->GetHead()->next;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->name, "Ws-accounts");
  EXPECT_EQ(second->osText, "Windows 2000");
  EXPECT_EQ(second->state, kPcUpWithoutClient);

  const NetworkCountTexts texts = CountTextsFor(*list);
  EXPECT_EQ(texts.windows2000, "- 3");
  EXPECT_EQ(texts.windowsXP, "- 1");
  EXPECT_EQ(texts.windows95, "- 0");
  EXPECT_EQ(texts.others, " 2");  // the Linux PC and the one without an OS text
  EXPECT_EQ(texts.total, "6");
  EXPECT_EQ(texts.running, " 2");
}

TEST_F(PcListFixture, AListThatGoesWhileItsWorkerRunsIsNeverReachedAgain) {
  ScriptedServer silent(testing::readExactly(2), {}, true);
  {
    auto list = listAt(silent.port(), std::chrono::milliseconds(200));
    ASSERT_EQ(list->RequestList(), 1);
  }
  // The worker ends at its deadline and drops its notice.
  EXPECT_FALSE(notices_.waitFor(1, std::chrono::milliseconds(600)));
}

}  // namespace
}  // namespace quorix::client
