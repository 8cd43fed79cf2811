#include "Platform/settings/settings_store.h"
#include "Platform/settings/settings_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/testing/temp_folder.h"

namespace quorix::settings {
namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    dir_ = folder_.path();
    path_ = dir_ + "/quorix/Quorix.settings";
  }

  std::string readFile() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void writeFile(const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    std::ofstream(path_, std::ios::binary) << text;
  }

  testing::TempFolder folder_{"qx_settings"};
  std::string dir_;
  std::string path_;
};

TEST_F(SettingsStoreTest, MissingFileIsEmptyAndCreatedAtFirstWrite) {
  SettingsStore store;
  EXPECT_EQ(store.open(path_), SettingsResult::Ok);
  EXPECT_FALSE(store.readDword("Default", "TimeSync").has_value());
  EXPECT_FALSE(std::filesystem::exists(path_));
  EXPECT_EQ(store.writeDword("Default", "TimeSync", 0), SettingsResult::Ok);
  EXPECT_TRUE(std::filesystem::exists(path_));
  EXPECT_FALSE(std::filesystem::exists(path_ + ".tmp"));
}

TEST_F(SettingsStoreTest, AbsentIsToldApartFromEmptyAndFromTheOtherType) {
  SettingsStore store;
  ASSERT_EQ(store.open(path_), SettingsResult::Ok);
  ASSERT_EQ(store.writeString("CmdLineParam", "SplashScreen", ""), SettingsResult::Ok);
  ASSERT_EQ(store.writeDword("Default", "Number", 7), SettingsResult::Ok);
  EXPECT_EQ(store.readString("CmdLineParam", "SplashScreen"), std::optional<std::string>(""));
  EXPECT_FALSE(store.readString("CmdLineParam", "Other").has_value());
  EXPECT_FALSE(store.readString("Default", "Number").has_value());
  EXPECT_FALSE(store.readDword("CmdLineParam", "SplashScreen").has_value());
}

TEST_F(SettingsStoreTest, ValuesSurviveReopenAndNamesIgnoreCase) {
  {
    SettingsStore store;
    ASSERT_EQ(store.open(path_), SettingsResult::Ok);
    ASSERT_EQ(store.writeDword("Default", "FrameColor", 0x63B3BE), SettingsResult::Ok);
    ASSERT_EQ(store.writeString("Default", "Title", "Line\nwith \"quotes\""), SettingsResult::Ok);
    ASSERT_EQ(store.writeDword("default", "framecolor", 0x123456), SettingsResult::Ok);
    ASSERT_EQ(store.createSection("TimeZones"), SettingsResult::Ok);
  }
  SettingsStore again;
  ASSERT_EQ(again.open(path_), SettingsResult::Ok);
  EXPECT_EQ(again.readDword("DEFAULT", "FrameColor"), std::optional<std::uint32_t>(0x123456));
  EXPECT_EQ(again.readString("Default", "title"), std::optional<std::string>("Line\nwith \"quotes\""));
  EXPECT_TRUE(again.hasSection("timezones"));
  EXPECT_TRUE(again.valueNames("TimeZones").empty());
  EXPECT_EQ(again.valueNames("Default"), (std::vector<std::string>{"FrameColor", "Title"}));
}

TEST_F(SettingsStoreTest, DeleteRemovesOnlyThatValue) {
  SettingsStore store;
  ASSERT_EQ(store.open(path_), SettingsResult::Ok);
  ASSERT_EQ(store.writeDword("TimeZones", "Tokyo", 1), SettingsResult::Ok);
  ASSERT_EQ(store.writeDword("TimeZones", "New York", 1), SettingsResult::Ok);
  ASSERT_EQ(store.deleteValue("TimeZones", "tokyo"), SettingsResult::Ok);
  SettingsStore again;
  ASSERT_EQ(again.open(path_), SettingsResult::Ok);
  EXPECT_EQ(again.valueNames("TimeZones"), (std::vector<std::string>{"New York"}));
}

TEST_F(SettingsStoreTest, ReplaceSectionSetsExactlyTheGivenValuesInOneWrite) {
  SettingsStore store;
  ASSERT_EQ(store.open(path_), SettingsResult::Ok);
  ASSERT_EQ(store.writeString("TimeZones", "Tokyo", ""), SettingsResult::Ok);
  ASSERT_EQ(store.writeDword("Default", "TimeSync", 1), SettingsResult::Ok);
  ASSERT_EQ(store.replaceSection("timezones", {{"Xi'an", ""}, {"New York", ""}}), SettingsResult::Ok);
  SettingsStore again;
  ASSERT_EQ(again.open(path_), SettingsResult::Ok);
  EXPECT_EQ(again.valueNames("TimeZones"), (std::vector<std::string>{"Xi'an", "New York"}));
  EXPECT_EQ(again.readDword("Default", "TimeSync"), std::optional<std::uint32_t>(1));
  ASSERT_EQ(store.replaceSection("TimeZones", {}), SettingsResult::Ok);
  EXPECT_TRUE(store.hasSection("TimeZones"));
  EXPECT_TRUE(store.valueNames("TimeZones").empty());
  const std::string before = readFile();
  EXPECT_EQ(store.replaceSection("TimeZones", {{"Good", ""}, {"a=b", ""}}), SettingsResult::BadName);
  EXPECT_EQ(readFile(), before);
}

TEST_F(SettingsStoreTest, BadNamesAreRefusedWithoutTouchingTheFile) {
  SettingsStore store;
  ASSERT_EQ(store.open(path_), SettingsResult::Ok);
  ASSERT_EQ(store.writeDword("Default", "A", 1), SettingsResult::Ok);
  const std::string before = readFile();
  for (const char* bad : {"", "a=b", "[x]", "line\nbreak", "#comment", " lead"}) {
    EXPECT_EQ(store.writeDword("Default", bad, 1), SettingsResult::BadName) << bad;
    EXPECT_EQ(store.writeDword(bad, "Name", 1), SettingsResult::BadName) << bad;
  }
  EXPECT_EQ(readFile(), before);
}

TEST_F(SettingsStoreTest, DamagedFileIsServedReadOnlyAndNeverRewritten) {
  const std::string damaged = "[Default]\nTimeSync = dword:0\nTitle = string:\"unterminated\n";
  writeFile(damaged);
  SettingsStore store;
  EXPECT_EQ(store.open(path_), SettingsResult::ReadOnly);
  EXPECT_TRUE(store.readOnly());
  EXPECT_EQ(store.readDword("Default", "TimeSync"), std::optional<std::uint32_t>(0));
  EXPECT_EQ(store.writeDword("Default", "TimeSync", 1), SettingsResult::ReadOnly);
  EXPECT_EQ(store.readDword("Default", "TimeSync"), std::optional<std::uint32_t>(0));
  EXPECT_EQ(readFile(), damaged);
}

TEST_F(SettingsStoreTest, OversizedFileIsNotRead) {
  writeFile(std::string(SettingsStore::kMaxFileSize + 1, '#'));
  SettingsStore store;
  EXPECT_EQ(store.open(path_), SettingsResult::TooLarge);
  EXPECT_EQ(store.writeDword("Default", "A", 1), SettingsResult::ReadOnly);
}

TEST_F(SettingsStoreTest, FailedWriteKeepsFileAndMemory) {
  SettingsStore store;
  ASSERT_EQ(store.open(path_), SettingsResult::Ok);
  ASSERT_EQ(store.writeDword("Default", "A", 1), SettingsResult::Ok);
  const std::string before = readFile();
  // A directory where the temporary copy should go makes the write fail.
  std::filesystem::create_directory(path_ + ".tmp");
  EXPECT_EQ(store.writeDword("Default", "A", 2), SettingsResult::IoError);
  EXPECT_EQ(store.readDword("Default", "A"), std::optional<std::uint32_t>(1));
  EXPECT_EQ(readFile(), before);
}

TEST_F(SettingsStoreTest, UserPathFollowsXdgConfigHome) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  EXPECT_EQ(userSettingsPath("Quorix"), dir_ + "/quorix/Quorix.settings");
  setenv("XDG_CONFIG_HOME", "", 1);
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    EXPECT_EQ(userSettingsPath("Quorix"), std::string(home) + "/.config/quorix/Quorix.settings");
  }
  if (old) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  EXPECT_EQ(machineSettingsPath("/etc/quorix"), "/etc/quorix/machine.settings");
}

}  // namespace
}  // namespace quorix::settings
