#include "Client/history/today_item.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>

#include "Client/history/daybook_abi.h"
#include "Common/byte_codec.h"

namespace quorix::history {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes databaseRecords(const std::vector<std::string>& names) {
  Bytes bytes(names.size() * DAYBOOK_DATABASE_RECORD_SIZE, 0);
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::memcpy(bytes.data() + i * DAYBOOK_DATABASE_RECORD_SIZE + DAYBOOK_DATABASE_NAME_OFFSET, names[i].data(),
                names[i].size());
  }
  return bytes;
}

struct Item {
  std::uint32_t id;
  std::string at110;
  std::string at200;
};

Bytes itemRecords(const std::vector<Item>& items) {
  Bytes bytes(items.size() * DAYBOOK_ITEM_RECORD_SIZE, 0);
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::uint8_t* r = bytes.data() + i * DAYBOOK_ITEM_RECORD_SIZE;
    storeU32(r, items[i].id);
    std::memcpy(r + 110, items[i].at110.data(), items[i].at110.size());
    std::memcpy(r + 200, items[i].at200.data(), items[i].at200.size());
  }
  return bytes;
}

// What the scripted component answers, and what was asked of it.
struct Script {
  int serverCount = 0;  // negative: the listing fails
  std::vector<std::string> servers;
  std::map<std::string, std::optional<std::vector<std::string>>> databases;  // nullopt: the listing fails
  int itemCount = 0;
  Bytes items;
  int fetchStatus = DAYBOOK_FETCH_OK;
  std::string fetched[3] = {"story", "link", "unused"};
  bool creationFails = false;

  std::vector<std::string> calls;
  int instances = 0;
  int alive = 0;
};

class ScriptedComponent final : public HistoryComponent {
 public:
  explicit ScriptedComponent(Script& script) : s_(script) { ++s_.alive; }
  ~ScriptedComponent() override { --s_.alive; }
  void putPort(int port) override { port_ = port; }
  void putServerName(const std::string& server) override { server_ = server; }
  int listServers(std::vector<std::string>& names) override {
    s_.calls.push_back("servers port=" + std::to_string(port_) + " server='" + server_ + "'");
    names = s_.servers;
    return s_.serverCount;
  }
  int listDatabases(const std::string& name, const std::string& pw, const std::string& pw2, Bytes& records) override {
    s_.calls.push_back("databases " + server_ + " port=" + std::to_string(port_) + " " + name + "/" + pw + "/" + pw2);
    const auto& list = s_.databases[server_];
    if (!list) return -1;
    records = databaseRecords(*list);
    return static_cast<int>(list->size());
  }
  int queryItems(const std::string& db, const std::string& user, const std::string& pw, const std::string& filter,
                 int length, Bytes& records) override {
    s_.calls.push_back("query " + server_ + " " + db + "/" + user + "/" + pw + " " + filter + " " +
                       std::to_string(length));
    records = s_.items;
    return s_.itemCount;
  }
  int fetchItem(const std::string&, const std::string&, const std::string&, std::uint32_t id, std::string& t1,
                std::string& t2, std::string& t3) override {
    s_.calls.push_back("fetch " + server_ + " " + std::to_string(id));
    t1 = s_.fetched[0];
    t2 = s_.fetched[1];
    t3 = s_.fetched[2];
    return s_.fetchStatus;
  }

 private:
  Script& s_;
  int port_ = 0;
  std::string server_;
};

class ScriptedFactory final : public HistoryComponentFactory {
 public:
  explicit ScriptedFactory(Script& script) : s_(script) {}
  std::unique_ptr<HistoryComponent> create(std::string& failure) override {
    if (s_.creationFails) {
      failure = "not registered";
      return nullptr;
    }
    ++s_.instances;
    return std::make_unique<ScriptedComponent>(s_);
  }

 private:
  Script& s_;
};

SystemTime day(int d, int m) {
  SystemTime t;
  t.year = 2024;
  t.month = static_cast<std::uint16_t>(m);
  t.day = static_cast<std::uint16_t>(d);
  return t;
}

class GetTodayItemTest : public ::testing::Test {
 protected:
  TodayResult run(const SystemTime& local = day(12, 12), std::time_t now = 1'000'000) {
    ScriptedFactory factory(script_);
    TodayRequest request{6901, "history__", "quorix", "kelpor"};
    texts_ = {"u1", "u2", "u3", "u4"};
    const TodayResult result =
        GetTodayItem(factory, request, now, local, texts_, [this](const std::string& why) { reports_.push_back(why); });
    EXPECT_EQ(script_.alive, 0) << "every instance ends with its step";
    return result;
  }
  std::vector<std::string> callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : script_.calls) {
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    }
    return out;
  }

  Script script_;
  TodayTexts texts_;
  std::vector<std::string> reports_;
};

TEST_F(GetTodayItemTest, OneItemTodayIsReturnedWithItsFourTexts) {
  script_.serverCount = 1;
  script_.servers = {"hist1"};
  script_.databases["hist1"] = std::vector<std::string>{"history__"};
  script_.itemCount = 1;
  script_.items = itemRecords({{77, "Heading", "1959"}});
  ASSERT_EQ(run(), TodayResult::Item);
  EXPECT_EQ(texts_.text1, "story");
  EXPECT_EQ(texts_.text2, "1959");
  EXPECT_EQ(texts_.text3, "Heading");
  EXPECT_EQ(texts_.text4, "link");
  EXPECT_EQ(script_.calls, (std::vector<std::string>{
                               "servers port=6900 server=''",
                               "databases hist1 port=6901 Quorix/tavik/tavik",
                               "query hist1 history__/quorix/kelpor ((date = 12) and (month = 12)) 30",
                               "fetch hist1 77",
                           }));
  EXPECT_EQ(script_.instances, 4);
}

TEST_F(GetTodayItemTest, OnlyTheFirstFiveOfSevenServersAreAsked) {
  script_.serverCount = 7;
  script_.servers = {"s1", "s2", "s3", "s4", "s5", "s6", "s7"};
  script_.databases["s7"] = std::vector<std::string>{"history__"};
  ASSERT_EQ(run(), TodayResult::NoItem);
  EXPECT_EQ(callsStartingWith("databases").size(), 5u);
  EXPECT_EQ(callsStartingWith("query"), (std::vector<std::string>{
                                            "query localhost history__/quorix/kelpor "
                                            "((date = 12) and (month = 12)) 30"}));
}

TEST_F(GetTodayItemTest, TheThirdServerHoldingTheDatabaseIsChosenAfterTheFirstTwo) {
  script_.serverCount = 4;
  script_.servers = {"s1", "s2", "s3", "s4"};
  script_.databases["s1"] = std::vector<std::string>{"other"};
  script_.databases["s2"] = std::vector<std::string>{};
  script_.databases["s3"] = std::vector<std::string>{"misc", "history__"};
  script_.databases["s4"] = std::vector<std::string>{"history__"};
  run();
  EXPECT_EQ(callsStartingWith("databases").size(), 3u);
  ASSERT_EQ(callsStartingWith("query").size(), 1u);
  EXPECT_EQ(callsStartingWith("query")[0].substr(0, 9), "query s3 ");
}

struct ChoiceCase {
  const char* name;
  int serverCount;
  std::vector<std::string> servers;
  std::vector<std::pair<std::string, std::optional<std::vector<std::string>>>> databases;
  const char* queried;  // the server the items are asked of
};

const ChoiceCase kChoices[] = {
    {"ListingFailsUseFallback", -1, {"s1"}, {{"s1", std::vector<std::string>{"history__"}}}, "localhost"},
    {"CapitalsDifferUseFallback", 1, {"s1"}, {{"s1", std::vector<std::string>{"History__"}}}, "localhost"},
    {"FailedDatabaseListIsSkipped", 2, {"s1", "s2"},
     {{"s1", std::nullopt}, {"s2", std::vector<std::string>{"history__"}}}, "s2"},
    {"EmptyListAfterMissIsSkipped", 3, {"s1", "s2", "s3"},
     {{"s1", std::vector<std::string>{"x"}}, {"s2", std::vector<std::string>{}},
      {"s3", std::vector<std::string>{"history__"}}},
     "s3"},
    {"EmptySlotIsSkipped", 2, {"", "s2"}, {{"s2", std::vector<std::string>{"history__"}}}, "s2"},
    {"NoServersUseFallback", 0, {}, {}, "localhost"},
};

class ServerChoice : public GetTodayItemTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ServerChoice, AsksTheRightServerForItems) {
  const ChoiceCase& c = GetParam();
  script_.serverCount = c.serverCount;
  script_.servers = c.servers;
  for (const auto& [server, list] : c.databases) script_.databases[server] = list;
  run();
  const auto queries = callsStartingWith("query ");
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0].substr(6, std::string(c.queried).size() + 1), std::string(c.queried) + " ");
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerChoice, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

struct OutcomeCase {
  const char* name;
  int itemCount;
  int fetchStatus;
  bool serverNameTooLong;
  bool creationFails;
  TodayResult result;
  bool pointersTouched;  // the texts changed (set to what was fetched or emptied)
};

const OutcomeCase kOutcomes[] = {
    {"FailedQuery", -3, DAYBOOK_FETCH_OK, false, false, TodayResult::NoItem, false},
    {"NothingToday", 0, DAYBOOK_FETCH_OK, false, false, TodayResult::NoItem, false},
    {"FetchStatusZero", 1, 0, false, false, TodayResult::FetchFailed, false},
    {"ServerName300Characters", 1, DAYBOOK_FETCH_OK, true, false, TodayResult::NoItem, false},
    {"NoComponent", 1, DAYBOOK_FETCH_OK, false, true, TodayResult::NoItem, false},
};

class Outcome : public GetTodayItemTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcome, EndsAsTheCaseSays) {
  const OutcomeCase& c = GetParam();
  const std::string longName(300, 'n');
  script_.serverCount = 1;
  script_.servers = {c.serverNameTooLong ? longName : "s1"};
  script_.databases[script_.servers[0]] = std::vector<std::string>{"history__"};
  script_.itemCount = c.itemCount;
  script_.items = itemRecords({{1, "h", "y"}});
  script_.fetchStatus = c.fetchStatus;
  script_.creationFails = c.creationFails;
  EXPECT_EQ(run(), c.result);
  EXPECT_EQ(texts_.text1, "u1");
  EXPECT_EQ(texts_.text4, "u4");
  if (c.serverNameTooLong) {
    EXPECT_TRUE(callsStartingWith("query").empty());
  }
  if (c.creationFails) {
    EXPECT_EQ(reports_.size(), 2u) << "the listing and the query";
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, Outcome, ::testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GetTodayItemTest, TheFilterOn29FebruaryNamesDay29Month2) {
  script_.serverCount = 0;
  run(day(29, 2));
  EXPECT_EQ(callsStartingWith("query")[0], "query localhost history__/quorix/kelpor ((date = 29) and (month = 2)) 29");
}

TEST_F(GetTodayItemTest, TheSameSecondPicksTheSameItemAndTheCountIsCutToTheRecords) {
  script_.serverCount = 0;
  script_.itemCount = 50;  // more than the records delivered
  script_.items = itemRecords({{10, "", ""}, {20, "", ""}, {30, "", ""}});
  std::string first;
  for (int i = 0; i < 3; ++i) {
    script_.calls.clear();
    ASSERT_EQ(run(day(1, 1), 1'700'000'123), TodayResult::Item);
    const std::string fetch = callsStartingWith("fetch")[0];
    if (i == 0) first = fetch;
    EXPECT_EQ(fetch, first);
  }
  for (std::time_t seed = 0; seed < 200; ++seed) EXPECT_LT(PickRandomIndex(seed, 3), 3u);
}

TEST(RecordText, EndsAtTheFirstNulOrAtTheEnd) {
  Bytes record(DAYBOOK_ITEM_RECORD_SIZE, 'x');
  record[115] = '\0';
  EXPECT_EQ(RecordText(record.data(), 110, DAYBOOK_ITEM_RECORD_SIZE), "xxxxx");
  EXPECT_EQ(RecordText(record.data(), 200, DAYBOOK_ITEM_RECORD_SIZE), std::string(108, 'x'));
}

}  // namespace
}  // namespace quorix::history
