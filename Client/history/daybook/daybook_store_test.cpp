#include "Client/history/daybook/daybook_store.h"

#include <gtest/gtest.h>

#include "Client/history/daybook/history_items.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::history {
namespace {

HistoryItem item(int day, int month, const std::string& story, const std::string& subtitle = "1900") {
  HistoryItem i;
  i.day = day;
  i.month = month;
  i.subtitle = subtitle;
  i.story = story;
  i.link = "www.example.org/" + story;
  return i;
}

TEST(DaybookStore, AnswersTheItemsOfOneDayOfOneDatabase) {
  ::quorix::testing::TempFolder folder;
  const std::string path = folder / kDaybookStoreName;
  ASSERT_TRUE(writeDaybookStore(path, {{"history__", {item(1, 1, "a"), item(2, 1, "b"), item(1, 1, "c")}},
                                       {"other", {item(1, 1, "d")}}})
                  .ok());
  DaybookStore store;
  ASSERT_TRUE(store.open(path).ok());
  std::vector<std::string> names;
  ASSERT_TRUE(store.databases(names));
  EXPECT_EQ(names, (std::vector<std::string>{"history__", "other"}));
  std::vector<HistoryItem> today;
  ASSERT_TRUE(store.itemsOn("history__", 1, 1, today));
  ASSERT_EQ(today.size(), 2u);
  HistoryItem whole;
  ASSERT_TRUE(store.item("history__", today[1].id, whole));
  EXPECT_EQ(whole.story, "c");
  EXPECT_EQ(whole.link, "www.example.org/c");
  EXPECT_FALSE(store.item("other", today[1].id, whole)) << "an id of another database";
  ASSERT_TRUE(store.itemsOn("history__", 3, 1, today));
  EXPECT_TRUE(today.empty());
}

TEST(DaybookStore, AWriteReplacesTheWholeStore) {
  ::quorix::testing::TempFolder folder;
  const std::string path = folder / kDaybookStoreName;
  ASSERT_TRUE(writeDaybookStore(path, {{"history__", {item(5, 5, "old")}}}).ok());
  ASSERT_TRUE(writeDaybookStore(path, {{"history__", {}}}).ok());
  DaybookStore store;
  ASSERT_TRUE(store.open(path).ok());
  std::vector<HistoryItem> items;
  ASSERT_TRUE(store.itemsOn("history__", 5, 5, items));
  EXPECT_TRUE(items.empty());
}

TEST(DaybookStore, AMissingOrDamagedStoreIsReported) {
  ::quorix::testing::TempFolder folder;
  DaybookStore store;
  EXPECT_EQ(store.open(folder / "absent").code, StoreCode::Missing);
  std::vector<std::string> names;
  EXPECT_FALSE(store.databases(names));
  {
    FILE* f = std::fopen((folder / "junk").c_str(), "w");
    std::fputs("this is not a database file at all, not even close", f);
    std::fclose(f);
  }
  if (store.open(folder / "junk").ok()) {
    EXPECT_FALSE(store.databases(names));
  }
}

TEST(HistoryItemsOf, KeepsTheYearApartAndSaysEveryYearWithoutOne) {
  const auto items = historyItemsOf({{5, 1, "Twelfth night", ""}, {1, 1, "Batista leaves", "1959"}});
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].subtitle, kEveryYear);
  EXPECT_EQ(items[1].subtitle, "1959");
  EXPECT_EQ(items[1].story, "Batista leaves");
  EXPECT_EQ(items[1].heading, "");
}

}  // namespace
}  // namespace quorix::history
