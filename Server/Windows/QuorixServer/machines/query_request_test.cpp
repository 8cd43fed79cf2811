#include "Server/Windows/QuorixServer/machines/query_request.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Server/Windows/QuorixQuery/quorixquerywrapper.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using query::testing::TestMachine;
using query::testing::TestQuery;
using quorix::testing::TempFolder;
using query::testing::WriteMachine;

TEST(ListMachineFolder, JoinsEveryEntrySortedWithoutTrailingSeparator) {
  TempFolder folder;
  ASSERT_TRUE(folder.writeFile("beta", {1}));
  ASSERT_TRUE(folder.writeFile("alpha", {1}));
  std::string list = "stale";
  ASSERT_TRUE(ListMachineFolder(folder.path(), list));
  EXPECT_EQ(list, "alpha;beta");
  EXPECT_FALSE(ListMachineFolder(folder.path() + "/missing", list));
}

TEST(CutMachineListToFit, KeepsOnlyWholeNames) {
  struct Case {
    const char* name;
    std::string list;
    std::size_t max;
    std::string expected;
    bool cut;
  };
  const Case cases[] = {
      {"fits", "ab;cd", 5, "ab;cd", false},
      {"cut inside second name", "ab;cd", 4, "ab", true},
      {"cut at separator", "ab;cd", 3, "ab", true},
      {"first name too long", "abcdef;g", 3, "", true},
      {"empty", "", 0, "", false},
  };
  for (const Case& c : cases) {
    std::string list = c.list;
    EXPECT_EQ(CutMachineListToFit(list, c.max), c.cut) << c.name;
    EXPECT_EQ(list, c.expected) << c.name;
  }
}

class QueryDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    logs_ = server_.useLogFolder();
    context().settings.update([&](ServerSettings& settings) { settings.databasePath = folder_.path() + "/"; });
    ASSERT_EQ(QuorixQueryInitialize((folder_.path() + "/").c_str()), 0);
  }
  void TearDown() override { QuorixQueryCleanup(); }

  int run(const TestQuery& query, std::string& result) {
    TcpRequest request(platform::Socket(), 0x7F000001, std::chrono::milliseconds(1000));
    return QuorixQueryDatabase(context(), query::testing::BuildQueryBuffer(query), request, result);
  }
  ServerContext& context() { return server_.context(); }

  // The server's own files (logs included) stay in its test folder.
  ServerTestFolder server_;
  std::string logs_;
  TempFolder folder_;
};

TEST_F(QueryDatabase, EmptyFolderFailsTheQuery) {
  std::string result;
  EXPECT_EQ(run(TestQuery{}, result), 1);
}

TEST_F(QueryDatabase, MatchingMachinesAreReturned) {
  TestMachine big, small;
  big.memoryMb = 512;
  small.memoryMb = 128;
  ASSERT_TRUE(WriteMachine(folder_, "alpha", big));
  ASSERT_TRUE(WriteMachine(folder_, "beta", small));
  ASSERT_TRUE(WriteMachine(folder_, "gamma", big));
  TestQuery query;
  query.memoryMb = "512";
  std::string result;
  ASSERT_EQ(run(query, result), 0);
  EXPECT_EQ(result, "alpha;gamma");
  query.memoryMb = "64";
  ASSERT_EQ(run(query, result), 0);
  EXPECT_EQ(result, "");
}

TEST_F(QueryDatabase, MachinesWhoseRecordCannotBeReadAreSkippedAndLogged) {
  TestMachine big;
  big.memoryMb = 512;
  ASSERT_TRUE(WriteMachine(folder_, "alpha", big));
  ASSERT_TRUE(folder_.writeFile("beta", {1, 0, 7}));
  std::filesystem::create_directories(folder_.path() + "/gamma");
  TestQuery query;
  query.memoryMb = "512";
  std::string result;
  ASSERT_EQ(run(query, result), 0);
  EXPECT_EQ(result, "alpha");
  const std::string log = readText(logs_ + "server.log");
  EXPECT_NE(log.find("QuorixQueryDatabase:Machine beta skipped by the query of 127.0.0.1: record file damaged\n:"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("QuorixQueryDatabase:Machine gamma skipped by the query of 127.0.0.1: record file missing or "
                     "unreadable\n:"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("alpha"), std::string::npos);
}

TEST_F(QueryDatabase, ResultLongerThanTheReplyAllowsIsCutAtAWholeName) {
  // 3,000 machines with 30-character names make a list of about 93,000 bytes.
  TestMachine machine;
  for (int i = 0; i < 3000; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "machine-with-a-long-name-%05d", i);
    ASSERT_TRUE(WriteMachine(folder_, name, machine));
  }
  TestQuery query;
  query.memoryMb = "256";
  std::string result;
  ASSERT_EQ(run(query, result), 0);
  EXPECT_LE(result.size(), 0xFFFFu);
  EXPECT_GT(result.size(), 0xFFFFu - 32);
  EXPECT_EQ(result.substr(result.rfind(';') + 1).size(), 30u);
}

}  // namespace
}  // namespace quorix::server
