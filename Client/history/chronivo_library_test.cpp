// The library through its two exports, with the component registered (or
// not) in a test folder, as the client calls it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Client/history/chronivo.h"
#include "Client/history/daybook_abi.h"
#include "Client/history/daybook/daybook_store.h"
#include "Platform/time/clock.h"
#include "Platform/files/components.h"
#include "Platform/files/file_copy.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/files/paths.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::history {
namespace {

// The library reads its roots from the environment, as a started program does.
class ChronivoLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QUORIX_SYSTEM_DIR", (folder_ / "sys").c_str(), 1);
    ::setenv("QUORIX_DATA_ROOT", (folder_ / "data").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("QUORIX_SYSTEM_DIR");
    ::unsetenv("QUORIX_DATA_ROOT");
  }

  void registerComponent() {
    const std::string target = platform::componentPath(DAYBOOK_PROG_ID);
    ASSERT_TRUE(platform::makeFolders(folder_ / "sys/components").ok());
    ASSERT_TRUE(platform::copyFileToEnd(DAYBOOK_COMPONENT, target, 0755).status.ok());
  }

  // Items around today, so that a call just after midnight still finds one.
  void writeStore(const std::vector<std::string>& stories) {
    const std::string data = platform::componentDataFolder(DAYBOOK_PROG_ID);
    ASSERT_TRUE(platform::makeFolders(data).ok());
    std::vector<HistoryItem> items;
    const std::time_t now = platform::RealClock().now();
    for (std::time_t shift : {-86'400L, 0L, 86'400L}) {
      const std::time_t when = now + shift;
      std::tm local{};
      localtime_r(&when, &local);
      for (const std::string& story : stories) {
        HistoryItem item;
        item.day = local.tm_mday;
        item.month = local.tm_mon + 1;
        item.heading = "Heading";
        item.subtitle = "1969";
        item.story = story;
        item.link = "www.example.org";
        items.push_back(item);
      }
    }
    ASSERT_TRUE(writeDaybookStore(platform::joinPath(data, kDaybookStoreName), {{CHRONIVO_DATABASE, items}}).ok());
  }

  int fetch() {
    return GetTodayChronivo(&t_[0], &t_[1], &t_[2], &t_[3], CHRONIVO_PORT, CHRONIVO_DATABASE, CHRONIVO_USER,
                            CHRONIVO_PASSWORD);
  }

  ::quorix::testing::TempFolder folder_;
  char sentinel_[1] = {'s'};
  char* t_[4] = {sentinel_, sentinel_, sentinel_, sentinel_};
};

TEST_F(ChronivoLibrary, ASmallDatabaseGivesTodaysItem) {
  registerComponent();
  writeStore({"Men walk on the moon"});
  ASSERT_TRUE(platform::isComponentRegistered(DAYBOOK_PROG_ID));
  ASSERT_EQ(fetch(), 1);
  EXPECT_STREQ(t_[0], "Men walk on the moon");
  EXPECT_STREQ(t_[1], "1969");
  EXPECT_STREQ(t_[2], "Heading");
  EXPECT_STREQ(t_[3], "www.example.org");
  EXPECT_EQ(FreeTodayChronivo(&t_[0], &t_[1], &t_[2], &t_[3]), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t_[i], nullptr) << "each freed pointer is nulled";
  // A second call on the same pointers frees nothing twice.
  EXPECT_EQ(FreeTodayChronivo(&t_[0], &t_[1], &t_[2], &t_[3]), 1);
  for (char* t : t_) EXPECT_EQ(t, nullptr);
}

TEST_F(ChronivoLibrary, AnEmptyDatabaseGivesNothingAndTouchesNoPointer) {
  registerComponent();
  writeStore({});
  EXPECT_EQ(fetch(), 0);
  for (char* t : t_) EXPECT_EQ(t, sentinel_);
}

TEST_F(ChronivoLibrary, NoComponentInstalledGivesNothing) {
  writeStore({"never read"});
  EXPECT_FALSE(platform::isComponentRegistered(DAYBOOK_PROG_ID));
  // This program offers no message boxes: the listing's and the query's
  // boxes go to the standard error stream.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(fetch(), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Chronivo: The component is not registered.\nChronivo: The component is not registered.\n");
  for (char* t : t_) EXPECT_EQ(t, sentinel_);
}

TEST_F(ChronivoLibrary, AComponentWithoutItsStoreGivesNothing) {
  registerComponent();
  EXPECT_EQ(fetch(), 0);
}

TEST_F(ChronivoLibrary, NullArgumentsAreRefused) {
  EXPECT_EQ(GetTodayChronivo(nullptr, &t_[1], &t_[2], &t_[3], 6900, "history__", "u", "p"), 0);
  EXPECT_EQ(FreeTodayChronivo(nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(ChronivoLibrary, TheInstallerFillsTheStoreAndRegistersTheComponent) {
  const std::time_t now = platform::RealClock().now();
  std::ofstream items(folder_ / "calendar.history");
  items << "/* test */\n";
  for (std::time_t shift : {-86'400L, 0L, 86'400L}) {
    const std::time_t when = now + shift;
    std::tm local{};
    localtime_r(&when, &local);
    char date[8];
    std::strftime(date, sizeof date, "%m/%d", &local);
    items << date << "\tThe installer's item, 1970\n";
  }
  items.close();
  const std::vector<std::string> environment = {"QUORIX_SYSTEM_DIR=" + folder_ / "sys",
                                                "QUORIX_DATA_ROOT=" + folder_ / "data"};
  std::string output;
  ASSERT_EQ(lan::runCommand({"env", environment[0], environment[1], DAYBOOK_INSTALL, "--items",
                             folder_ / "calendar.history", "--component", DAYBOOK_COMPONENT},
                            &output),
            0)
      << output;
  ASSERT_EQ(fetch(), 1);
  EXPECT_STREQ(t_[0], "The installer's item");
  EXPECT_STREQ(t_[1], "1970");
  EXPECT_STREQ(t_[2], "");
  FreeTodayChronivo(&t_[0], &t_[1], &t_[2], &t_[3]);
  EXPECT_NE(lan::runCommand({"env", environment[0], environment[1], DAYBOOK_INSTALL, "--items",
                             folder_ / "absent"},
                            &output),
            0);
}

}  // namespace
}  // namespace quorix::history
