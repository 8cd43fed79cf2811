#include "Client/Quorix/inventory/query_engine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "Client/Quorix/inventory/saved_query_record.h"
#include "Client/Quorix/inventory/scripted_query_server.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/inventory/keyed_record_file.h"
#include "Platform/testing/temp_folder.h"
#include "Common/wire_codes.h"
#include "Platform/network/socket.h"

namespace quorix::client {
namespace {

using testing::CodeReply;
using testing::QueryResultReply;
using testing::ScriptedQueryServer;

constexpr std::chrono::milliseconds kShortTimeout{300};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CountingEvents : public QueryEngineEvents {
 public:
  void queriesChanged() override { ++changes; }
  int changes = 0;
};

// Every case runs in its own working directory, so the client log and
// "QueryData" are fresh.
class QueryEngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    RememberWorkingDirectory(dir_.path());
  }
  void TearDown() override { RememberWorkingDirectory(""); }

  std::string log() const { return readFile(WorkingFilePath(kClientLogName)); }
  std::string queryData() const { return readFile(WorkingFilePath(kQueryDataFileName)); }

  // An engine that asks a server on 127.0.0.1 at port.
  CQueryManager engineAt(std::uint16_t port, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return CQueryManager(&events_, [port, timeout] {
      return QueryTarget{platform::kLoopbackAddress, port, timeout};
    });
  }

  // Answers one run with reply and keeps what the engine sent.
  QueryRunResult runAgainst(ScriptedQueryServer& server, CQueryManager& engine, const QueryCriteria& fields) {
    const QueryRunResult result = engine.RunQuery(fields);
    sent_ = server.request();
    return result;
  }

  quorix::testing::TempFolder dir_{"qx_query_engine"};
  CountingEvents events_;
  testing::ReceivedRequest sent_;
};

QueryCriteria typedFields() {
  QueryCriteria fields;
  criterion(fields, kSlotProcessorSpeed) = " 733 ";
  criterion(fields, kSlotUpTimeDays) = "3";
  criterion(fields, kSlotUpTimeHours) = "5";
  criterion(fields, kSlotUpTimeMinutes) = "12";
  criterion(fields, kSlotSoftware2) = "Office*";
  criterion(fields, kSlotDeviceProblem) = "28";  // no page field: never sent
  return fields;
}

struct ReplyCase {
  const char* name;
  std::vector<std::uint8_t> reply;
  bool holdOpen;
  QueryRunResult result;
  const char* lastResult;
  const char* logged;  // the log line's text, or "" for none
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }


const std::vector<std::uint8_t> kCutText = {0x09, 0x10, 10, 0, 'P', 'C', '1'};

const ReplyCase kReplies[] = {
    {"ResultWithNames", QueryResultReply("PC1;PC2"), false, QueryRunResult::Answered, "PC1;PC2", ""},
    {"EmptyResult", QueryResultReply(""), false, QueryRunResult::Answered, "", ""},
    {"QueryFailedIsAFailedQuery", CodeReply(QUERY_FAILED), false, QueryRunResult::ServerFailed, "", ""},
    {"UnknownReplyCode", CodeReply(MESSAGE_ACK), false, QueryRunResult::ExchangeFailed, "",
     "Socket Error! Unable to receive query result!"},
    {"ClosedWithoutReply", {}, false, QueryRunResult::ExchangeFailed, "",
     "Socket Error! Unable to receive Message!"},
    {"CodeCutShort", {0x09}, false, QueryRunResult::ExchangeFailed, "",
     "Socket Error! Unable to receive Message!"},
    {"LengthCutShort", {0x09, 0x10, 0x05}, false, QueryRunResult::ExchangeFailed, "",
     "Socket Error! Unable to receive Message!"},
    {"TextCutShort", kCutText, false, QueryRunResult::ExchangeFailed, "",
     "Socket Error! Unable to receive Message!"},
    {"SilentServerTimesOut", {}, true, QueryRunResult::ExchangeFailed, "",
     "Socket Error! Unable to receive Message!"},
    {"TextNeverCompletesTimesOut", kCutText, true, QueryRunResult::ExchangeFailed, "",
     "Socket Error! Unable to receive Message!"},
};

class QueryReplyTest : public QueryEngineFixture, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(QueryReplyTest, SendsTheTrimmedQueryAndReadsTheReply) {
  ScriptedQueryServer server(GetParam().reply, GetParam().holdOpen);
  ASSERT_NE(server.port(), 0);
  CQueryManager engine = engineAt(server.port(), GetParam().holdOpen ? kShortTimeout : std::chrono::seconds(10));
  engine.setLastResult("before");

  EXPECT_EQ(runAgainst(server, engine, typedFields()), GetParam().result);
  EXPECT_EQ(engine.lastResult(), GetParam().lastResult);
  // Only an answered query has a result that can be saved.
  EXPECT_EQ(engine.hasLastResult(), GetParam().result == QueryRunResult::Answered);
  if (GetParam().result != QueryRunResult::Answered) {
    EXPECT_EQ(engine.SaveQuery("failed"), SaveQueryResult::NoResult);
    EXPECT_EQ(queryData(), "");
    EXPECT_EQ(events_.changes, 0);
  }

  ASSERT_TRUE(sent_.arrived);
  EXPECT_EQ(sent_.code, QUERY_REQUEST);
  QueryCriteria expected = typedFields();
  criterion(expected, kSlotDeviceProblem) = kAnyValue;
  TrimCriteria(expected);
  std::vector<std::uint8_t> buffer;
  ASSERT_EQ(BuildQueryRequest(expected, buffer), QueryBufferResult::Ok);
  EXPECT_EQ(sent_.buffer, buffer);
  EXPECT_EQ(engine.criteria().criteria, expected.criteria);

  const std::string logged = GetParam().logged;
  if (logged.empty()) {
    EXPECT_EQ(log(), "");
  } else {
    EXPECT_EQ(log().rfind(logged + ", Code = ", 0), 0u) << log();
  }
}

INSTANTIATE_TEST_SUITE_P(QueryEngine, QueryReplyTest, ::testing::ValuesIn(kReplies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryEngineFixture, NoServerKnownFailsTheConnect) {
  CQueryManager engine(&events_, [] { return QueryTarget{0, kServerTcpPort, kShortTimeout}; });
  EXPECT_EQ(engine.RunQuery(QueryCriteria{}), QueryRunResult::ExchangeFailed);
  EXPECT_FALSE(engine.hasLastResult());
  EXPECT_EQ(log().rfind("Socket Error! Unable to Connect Message!, Code = ", 0), 0u) << log();
}

TEST_F(QueryEngineFixture, FieldTooLongIsRefusedBeforeConnecting) {
  bool asked = false;
  CQueryManager engine(&events_, [&asked] {
    asked = true;
    return QueryTarget{};
  });
  QueryCriteria fields;
  criterion(fields, kSlotSoftware1) = std::string(0x10000, 'x');
  EXPECT_EQ(engine.RunQuery(fields), QueryRunResult::BufferRefused);
  EXPECT_FALSE(asked);
  EXPECT_EQ(log(), "");
}

TEST_F(QueryEngineFixture, SavingTwiceWritesTwoRecordsWithTheirOwnIds) {
  ScriptedQueryServer server(QueryResultReply("PC1;PC2"));
  CQueryManager engine = engineAt(server.port());
  ASSERT_EQ(engine.RunQuery(typedFields()), QueryRunResult::Answered);
  engine.setLastResult("PC1;PC2;");
  ASSERT_EQ(engine.SaveQuery("Office PCs"), SaveQueryResult::Saved);
  ASSERT_EQ(engine.SaveQuery("Office PCs"), SaveQueryResult::Saved);
  EXPECT_EQ(events_.changes, 2);

  std::vector<std::uint8_t> expectedQuery;
  ASSERT_EQ(BuildQueryRequest(engine.criteria(), expectedQuery), QueryBufferResult::Ok);
  std::uint16_t count = 0;
  ASSERT_EQ(RecordFileCount(kQueryDataFileName, &count), 1);
  ASSERT_EQ(count, 2);
  std::vector<std::uint16_t> ids;
  for (std::uint16_t n = 0; n < count; ++n) {
    std::vector<std::uint8_t> data;
    std::uint32_t length = 0;
    std::uint16_t id = 0;
    ASSERT_EQ(RecordFileReadAt(kQueryDataFileName, n, &data, &length, &id), 1);
    ids.push_back(id);
    SavedQueryRecord record;
    ASSERT_EQ(DecodeSavedQueryRecord(data, record), DecodeError::None);
    EXPECT_EQ(record.name, "Office PCs");
    EXPECT_EQ(record.query, expectedQuery);
    EXPECT_EQ(record.result, "PC1;PC2;");
  }
  EXPECT_NE(ids[0], ids[1]);
}

TEST_F(QueryEngineFixture, EmptyResultIsSavedAsAnEmptyField) {
  ScriptedQueryServer server(QueryResultReply(""));
  CQueryManager engine = engineAt(server.port());
  ASSERT_EQ(engine.RunQuery(QueryCriteria{}), QueryRunResult::Answered);
  ASSERT_EQ(engine.SaveQuery("none"), SaveQueryResult::Saved);
  const std::string file = queryData();
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file.substr(file.size() - 2), std::string(2, '\0'));
}

struct RefusedSaveCase {
  const char* name;
  std::string file;  // "QueryData" before the save ("" for none)
  const char* saveName;
  std::size_t resultLength;
  std::size_t softwareLength;  // a software field of this length, 0 for none
  SaveQueryResult result;
};
void PrintTo(const RefusedSaveCase& c, std::ostream* os) { *os << c.name; }


const RefusedSaveCase kRefusedSaves[] = {
    {"EmptyName", "", "", 0, 0, SaveQueryResult::RecordRefused},
    {"RecordOverSixteenBits", "", "big", 65'500, 0, SaveQueryResult::RecordRefused},
    {"ResultOverU16", "", "big", 0x10000, 0, SaveQueryResult::RecordRefused},
    {"QueryDoesNotPack", "", "q", 0, 0x10000, SaveQueryResult::BufferRefused},
    {"DamagedFileLeftAlone", std::string("\x00\x01\x00\x50", 4), "q", 0, 0, SaveQueryResult::NoFreeId},
};

class RefusedSaveTest : public QueryEngineFixture, public ::testing::WithParamInterface<RefusedSaveCase> {};

TEST_P(RefusedSaveTest, WritesNothingAndTellsNoOne) {
  const std::string& before = GetParam().file;
  if (!before.empty()) std::ofstream(WorkingFilePath(kQueryDataFileName), std::ios::binary) << before;
  CQueryManager engine(&events_);
  if (GetParam().softwareLength != 0) {
    // The criteria hold what the last run left; a run that failed to pack
    // leaves its over-long field there too.
    QueryCriteria fields;
    criterion(fields, kSlotSoftware1) = std::string(GetParam().softwareLength, 's');
    ASSERT_EQ(engine.RunQuery(fields), QueryRunResult::BufferRefused);
  }
  engine.setLastResult(std::string(GetParam().resultLength, 'r'));
  EXPECT_EQ(engine.SaveQuery(GetParam().saveName), GetParam().result);
  EXPECT_TRUE(queryData() == before) << "QueryData changed";
  EXPECT_EQ(events_.changes, 0);
}

INSTANTIATE_TEST_SUITE_P(QueryEngine, RefusedSaveTest, ::testing::ValuesIn(kRefusedSaves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::client
