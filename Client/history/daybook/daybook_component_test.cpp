// The component over its C interface, loaded as the library loads it.
#include <gtest/gtest.h>

#include <cstring>

#include "Client/history/daybook_abi.h"
#include "Client/history/daybook/daybook_store.h"
#include "Common/byte_codec.h"
#include "Platform/files/components.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::history {
namespace {

class DaybookComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(object_.loadPath(DAYBOOK_COMPONENT, DAYBOOK_ENTRY).ok());
    HistoryItem a;
    a.day = 12;
    a.month = 12;
    a.heading = std::string(150, 'h');
    a.subtitle = "1901";
    a.story = "First transatlantic radio signal";
    a.link = "www.example.org";
    ASSERT_TRUE(writeDaybookStore(folder_ / kDaybookStoreName, {{"history__", {a}}}).ok());
    instance_ = reinterpret_cast<DaybookCreateInstanceFunction>(object_.entry())(folder_.path().c_str());
    ASSERT_NE(instance_, nullptr);
    calls_ = instance_->calls;
    ASSERT_EQ(calls_->size, sizeof(DaybookCalls));
    calls_->putPort(instance_, 6900);
    calls_->putServerName(instance_, "localhost");
  }
  void TearDown() override {
    if (instance_ != nullptr) calls_->release(instance_);
  }
  int query(const char* filter, std::int32_t length, DaybookBytes& bytes) {
    return calls_->queryItems(instance_, "history__", "quorix", "kelpor", filter, length, &bytes);
  }

  ::quorix::testing::TempFolder folder_;
  platform::LoadedComponent object_;
  DaybookInstance* instance_ = nullptr;
  const DaybookCalls* calls_ = nullptr;
};

TEST_F(DaybookComponent, ListsItsServerAndDatabases) {
  DaybookTexts names{};
  EXPECT_EQ(calls_->listServers(instance_, &names), 1);
  ASSERT_EQ(names.count, 1);
  EXPECT_STREQ(names.texts[0], "localhost");
  calls_->freeTexts(instance_, &names);
  DaybookBytes records{};
  ASSERT_EQ(calls_->listDatabases(instance_, "Quorix", "tavik", "tavik", &records), 1);
  ASSERT_EQ(records.size, static_cast<std::uint32_t>(DAYBOOK_DATABASE_RECORD_SIZE));
  EXPECT_STREQ(reinterpret_cast<const char*>(records.data + DAYBOOK_DATABASE_NAME_OFFSET), "history__");
  calls_->freeBytes(instance_, &records);
  EXPECT_EQ(records.data, nullptr);
}

TEST_F(DaybookComponent, AnswersTodaysItemsAndFetchesOne) {
  DaybookBytes records{};
  const char* filter = "((date = 12) and (month = 12))";
  ASSERT_EQ(query(filter, static_cast<std::int32_t>(std::strlen(filter)), records), 1);
  ASSERT_EQ(records.size, static_cast<std::uint32_t>(DAYBOOK_ITEM_RECORD_SIZE));
  const std::uint32_t id = loadU32(records.data);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(records.data + 110)), std::string(89, 'h'))
      << "a heading longer than its field is cut and keeps its NUL";
  EXPECT_STREQ(reinterpret_cast<const char*>(records.data + 200), "1901");
  calls_->freeBytes(instance_, &records);
  char* texts[3] = {};
  ASSERT_EQ(calls_->fetchItem(instance_, "history__", "quorix", "kelpor", static_cast<std::int32_t>(id), &texts[0],
                              &texts[1], &texts[2]),
            DAYBOOK_FETCH_OK);
  EXPECT_STREQ(texts[0], "First transatlantic radio signal");
  EXPECT_STREQ(texts[1], "www.example.org");
  for (char* t : texts) calls_->freeText(instance_, t);
  EXPECT_NE(calls_->fetchItem(instance_, "history__", "u", "p", 999, &texts[0], &texts[1], &texts[2]),
            DAYBOOK_FETCH_OK);
}

struct FilterCase {
  const char* name;
  const char* filter;
  int lengthDelta;
};

const FilterCase kBadFilters[] = {
    {"Injection", "((date = 12) and (month = 12)) or 1=1", 0},
    {"WrongLength", "((date = 12) and (month = 12))", -1},
    {"MonthThirteen", "((date = 12) and (month = 13))", 0},
    {"Empty", "", 0},
    {"Words", "today", 0},
};

class BadFilter : public DaybookComponent, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(BadFilter, IsRefused) {
  DaybookBytes records{};
  const auto length = static_cast<std::int32_t>(std::strlen(GetParam().filter)) + GetParam().lengthDelta;
  EXPECT_LT(query(GetParam().filter, length, records), 0);
  EXPECT_EQ(records.data, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Filters, BadFilter, ::testing::ValuesIn(kBadFilters),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DaybookComponent, AnotherServerOrAMissingStoreFails) {
  DaybookBytes records{};
  calls_->putServerName(instance_, "elsewhere");
  EXPECT_LT(calls_->listDatabases(instance_, "Quorix", "tavik", "tavik", &records), 0);
  calls_->release(instance_);
  ::quorix::testing::TempFolder empty;
  instance_ = reinterpret_cast<DaybookCreateInstanceFunction>(object_.entry())(empty.path().c_str());
  calls_->putServerName(instance_, "localhost");
  EXPECT_LT(calls_->listDatabases(instance_, "Quorix", "tavik", "tavik", &records), 0);
}

}  // namespace
}  // namespace quorix::history
