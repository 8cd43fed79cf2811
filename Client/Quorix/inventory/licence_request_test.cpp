#include "Client/Quorix/inventory/licence_request.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "Client/Quorix/inventory/request_test_support.h"
#include "Client/Quorix/inventory/scripted_server.h"
#include "Common/wire_codes.h"

namespace quorix::client {
namespace {

using testing::Bytes;
using testing::ScriptedServer;

const AdminCredentials kLogin{"admin", "QZ0123456789a"};

Bytes head(std::uint16_t code) { return testing::loginRequest(code, kLogin.userName, kLogin.passwordHash); }

Bytes tableReply(const std::vector<LicenceRecord>& rows, std::uint32_t count, std::size_t cutAtEnd = 0) {
  return testing::licenceTableReply(rows, count, cutAtEnd);
}

const std::vector<LicenceRecord> kTable = {
    {1, "Office", 5, 3, 4, "ALPHA;beta;"},
    {0, "Viewer", 2, kUnlimitedLicences, 0, ""},
    {0, "", 0, 0, 0, ""},
};

class LicenceFixture : public ::testing::Test {
 protected:
  std::unique_ptr<LicenceRequest> requestAt(std::uint16_t port) {
    return std::make_unique<LicenceRequest>([port] { return testing::loopbackTarget(port); },
                                            [] { return kLogin; });
  }
  LicenceNotice notice() {
    return [this](std::intptr_t w, std::intptr_t l) { notices_.post(w, l); };
  }
  // Fetches the table from a server that sends reply; the fetch's message.
  RequestMessage fetch(LicenceRequest& request) {
    EXPECT_EQ(request.Start(notice()), 1);
    EXPECT_TRUE(notices_.waitFor(++handled_));
    EXPECT_EQ(notices_.at(static_cast<std::size_t>(handled_ - 1)), (std::pair<std::intptr_t, std::intptr_t>{0, 0}));
    EXPECT_TRUE(request.busy());
    RequestMessage message = request.OnFetchDone();
    EXPECT_FALSE(request.busy());
    return message;
  }
  testing::RecordedNotices notices_;
  int handled_ = 0;
};

struct FetchCase {
  const char* name;
  Bytes reply;
  const char* message;
  std::size_t rows;
};
void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }

Bytes overCapList() {
  ByteWriter w;
  w.writeU16(GET_SOFTWARE_INFO);
  w.writeU16(0);
  w.writeU32(1);
  w.writeU8(1);
  EXPECT_TRUE(w.writeString16("Big"));
  w.writeU32(1);
  w.writeU32(1);
  w.writeU32(1);
  w.writeU32(kMaxLicenceMachineListBytes + 1);
  return w.take();
}

const FetchCase kFetches[] = {
    {"WholeTable", tableReply(kTable, 3), "", 3},
    {"EmptyTable", tableReply({}, 0), "", 0},
    {"NegativeCountGivesNoTitles", tableReply({}, 0x80000000u), "", 0},
    {"WrongPassword", {0x22, 0x10, 0xFC, 0xFF}, "Error in licence mangement. Server returned code = 65532", 0},
    {"UnknownUser", {0x22, 0x10, 0xFD, 0xFF}, "Error in licence mangement. Server returned code = 65533", 0},
    {"OtherCode", {0x23, 0x10, 0x00, 0x00}, "Quorix server is not responding.", 0},
    {"CutInsideTheSecondTitleKeepsTheFirst", tableReply(kTable, 3, 20), "Quorix server is not responding.", 1},
    {"MachineListOverItsCap", overCapList(), "Quorix server is not responding.", 0},
    {"ClosedAtOnce", {}, "Quorix server is not responding.", 0},
};

class LicenceFetchTest : public LicenceFixture, public ::testing::WithParamInterface<FetchCase> {};

TEST_P(LicenceFetchTest, SendsTheLoginAndReadsTheTable) {
  ScriptedServer server(testing::readExactly(head(GET_SOFTWARE_INFO).size()), GetParam().reply);
  auto request = requestAt(server.port());
  const RequestMessage message = fetch(*request);
  EXPECT_EQ(server.received(), head(GET_SOFTWARE_INFO));
  EXPECT_EQ(message.text, GetParam().message);
  // Only a refused login is one: the view asks for it again.
  const std::string name = GetParam().name;
  EXPECT_EQ(request->loginRefused(), name == "WrongPassword" || name == "UnknownUser");
  if (message.any()) {
    EXPECT_EQ(message.icon, platform::MessageBoxIcon::Information);
  }
  ASSERT_EQ(request->GetList().size(), GetParam().rows);
  for (std::size_t i = 0; i < GetParam().rows; ++i) EXPECT_EQ(request->GetList()[i], kTable[i]);
}

INSTANTIATE_TEST_SUITE_P(Licences, LicenceFetchTest, ::testing::ValuesIn(kFetches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LicenceFixture, AListOfManyPiecesComesWhole) {
  std::vector<LicenceRecord> rows(1);
  rows[0] = {1, "Suite", 900, 1000, 950, std::string(200'000, 'p')};
  ScriptedServer server(testing::readExactly(head(GET_SOFTWARE_INFO).size()), tableReply(rows, 1));
  auto request = requestAt(server.port());
  EXPECT_EQ(fetch(*request).text, "");
  ASSERT_EQ(request->GetList().size(), 1u);
  EXPECT_EQ(request->GetList()[0], rows[0]);
}

Bytes modifyRequest(const std::string& name, std::uint8_t flag, std::uint32_t licences, std::uint32_t limit) {
  ByteWriter w;
  const Bytes h = head(SET_SOFTWARE_INFO);
  w.writeBytes(h.data(), h.size());
  w.writeU32(1);
  w.writeU8(flag);
  EXPECT_TRUE(w.writeString16(name));
  w.writeU32(licences);
  w.writeU32(limit);
  return w.take();
}

TEST_F(LicenceFixture, AnAcceptedChangeUpdatesTheTitleAndIsPosted) {
  ScriptedServer table(testing::readExactly(head(GET_SOFTWARE_INFO).size()), tableReply(kTable, 3));
  std::uint16_t port = table.port();
  LicenceRequest request([&port] { return testing::loopbackTarget(port); }, [] { return kLogin; });
  ASSERT_FALSE(fetch(request).any());

  const Bytes expected = modifyRequest("Viewer", 1, kUnlimitedLicences, 7);
  ScriptedServer accepting(testing::readExactly(expected.size()), {0x23, 0x10, 0x00, 0x00});
  accepting.holdReply();
  port = accepting.port();
  testing::RecordedBoxes boxes;
  // The change goes on its worker: the caller is back at once, and the
  // title keeps its values until the server has taken the change.
  EXPECT_EQ(request.Modify(4, "Viewer", kUnlimitedLicences, 7, 1), 1);
  ASSERT_TRUE(accepting.waitForRequest());
  EXPECT_TRUE(request.busy());
  EXPECT_EQ(request.Modify(4, "Viewer", 1, 1, 1), 0);  // one request at a time
  EXPECT_EQ(request.GetList()[1], kTable[1]);
  accepting.releaseReply();
  ASSERT_TRUE(notices_.waitFor(2));
  EXPECT_EQ(notices_.at(1), (std::pair<std::intptr_t, std::intptr_t>{1, 4}));
  EXPECT_TRUE(request.OnChangeDone().accepted);
  EXPECT_FALSE(request.busy());
  EXPECT_EQ(accepting.received(), expected);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(request.GetList()[1].alertLimit, 7u);
  EXPECT_EQ(request.GetList()[1].licences, kUnlimitedLicences);
  EXPECT_EQ(request.GetList()[1].alertFlag, 1);

  // The alert click: the title's own numbers, the flag inverted.
  const Bytes toggle = modifyRequest("Office", 0, 3, 4);
  ScriptedServer toggling(testing::readExactly(toggle.size()), {0x23, 0x10, 0x00, 0x00});
  port = toggling.port();
  EXPECT_EQ(request.ToggleAlert(0, "Office"), 1);
  ASSERT_TRUE(notices_.waitFor(3));
  EXPECT_TRUE(request.OnChangeDone().accepted);
  EXPECT_EQ(toggling.received(), toggle);
  EXPECT_EQ(request.GetList()[0].alertFlag, 0);
}

struct RefusedChange {
  const char* name;
  Bytes reply;
  const char* box;
  bool loginRefused;
};
void PrintTo(const RefusedChange& c, std::ostream* os) { *os << c.name; }

const RefusedChange kRefusals[] = {
    {"WrongPassword", {0x23, 0x10, 0xFC, 0xFF}, "Error in modify licence. Server returned code = 65532", true},
    {"UnknownUser", {0x23, 0x10, 0xFD, 0xFF}, "Error in modify licence. Server returned code = 65533", true},
    {"ServerError", {0x23, 0x10, 0xFE, 0xFF}, "Error in modify licence. Server returned code = 65534", false},
    {"OtherCode", {0x22, 0x10, 0x00, 0x00}, "Quorix server is not responding.", false},
    {"Closed", {}, "Quorix server is not responding.", false},
};

class LicenceChangeRefusedTest : public LicenceFixture, public ::testing::WithParamInterface<RefusedChange> {};

TEST_P(LicenceChangeRefusedTest, LeavesTheTitleAndSaysWhy) {
  ScriptedServer table(testing::readExactly(head(GET_SOFTWARE_INFO).size()), tableReply(kTable, 3));
  std::uint16_t port = table.port();
  LicenceRequest request([&port] { return testing::loopbackTarget(port); }, [] { return kLogin; });
  ASSERT_FALSE(fetch(request).any());
  const Bytes expected = modifyRequest("Office", 1, 9, 9);
  ScriptedServer refusing(testing::readExactly(expected.size()), GetParam().reply);
  port = refusing.port();
  testing::RecordedBoxes boxes;
  EXPECT_EQ(request.Modify(0, "Office", 9, 9, 1), 1);
  ASSERT_TRUE(notices_.waitFor(2));
  EXPECT_EQ(notices_.at(1), (std::pair<std::intptr_t, std::intptr_t>{1, 0}));
  const LicenceRequest::ChangeOutcome outcome = request.OnChangeDone();
  EXPECT_FALSE(outcome.accepted);
  EXPECT_EQ(outcome.message.text, GetParam().box);
  EXPECT_EQ(outcome.message.icon, platform::MessageBoxIcon::Information);
  EXPECT_EQ(request.loginRefused(), GetParam().loginRefused);
  EXPECT_TRUE(boxes.texts.empty());  // the view shows the box
  EXPECT_EQ(request.GetList()[0], kTable[0]);
}

INSTANTIATE_TEST_SUITE_P(Licences, LicenceChangeRefusedTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LicenceFixture, UnknownTitlesAndRunningFetchesSendNothing) {
  testing::RecordedBoxes boxes;
  ScriptedServer silent(testing::readExactly(head(GET_SOFTWARE_INFO).size()), {}, true);
  LicenceRequest request([port = silent.port()] { return testing::loopbackTarget(port, std::chrono::milliseconds(300)); },
                         [] { return kLogin; });
  EXPECT_EQ(request.Modify(0, "Office", 1, 1, 1), 0);  // empty list
  EXPECT_EQ(request.ToggleAlert(0, "Office"), 0);
  request.AddCopy(kTable[0]);
  EXPECT_EQ(request.Modify(0, "Office", 1, 1, 1), 0);  // no fetch started: nobody hears of it
  request.Clear();
  EXPECT_EQ(request.Start(nullptr), 0);                // no window
  ASSERT_EQ(request.Start(notice()), 1);
  EXPECT_EQ(request.Start(notice()), 0);  // one fetch at a time
  request.AddCopy(kTable[0]);             // the view's list stays apart from the worker's
  EXPECT_EQ(request.Modify(0, "Office", 1, 1, 1), 0);
  ASSERT_TRUE(notices_.waitFor(1));
  EXPECT_EQ(request.OnFetchDone().text, "Quorix server is not responding.");
  EXPECT_TRUE(request.GetList().empty());
  EXPECT_TRUE(boxes.texts.empty());
}

TEST(LicenceRequestBody, HoldsOneEntryWithTheNewValues) {
  LicenceRequest request;
  request.AddCopy(kTable[0]);
  Bytes body;
  EXPECT_EQ(request.BuildModifyBody(1, body, 1, 1, 1), 0);
  EXPECT_EQ(request.BuildModifyBody(-1, body, 1, 1, 1), 0);
  ASSERT_EQ(request.BuildModifyBody(0, body, 0xFFFFFFFF, 2, 0), 1);
  EXPECT_EQ(body, (Bytes{1, 0, 0, 0, 0, 6, 0, 'O', 'f', 'f', 'i', 'c', 'e', 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}));
  EXPECT_EQ(body.size(), 15u + 6u);
}

TEST(LicenceRequestFilter, KeepsAlertableOrViolatedTitles) {
  LicenceRequest request;
  for (const LicenceRecord& r : kTable) request.AddCopy(r);
  request.Filter(2);
  ASSERT_EQ(request.GetList().size(), 1u);
  EXPECT_EQ(request.GetList()[0].name, "Office");
  request.Clear();
  for (const LicenceRecord& r : kTable) request.AddCopy(r);
  request.Filter(1);
  ASSERT_EQ(request.GetList().size(), 1u);
  EXPECT_EQ(request.GetList()[0].alertFlag, 1);
}

}  // namespace
}  // namespace quorix::client
