#include "Client/Quorix/companions/companions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Platform/files/file_io.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;

// True once a regular file exists at path (polled up to ten seconds).
bool fileAppears(const std::string& path) {
  return ::quorix::testing::eventually([&] { return platform::pathKind(path) == platform::PathKind::File; });
}

// PATH holds only the test's bin folder, so no program of the machine is found.
class Companions : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "";
    ASSERT_TRUE(platform::makeFolders(folder_ / "bin").ok());
    ::setenv("PATH", (folder_ / "bin").c_str(), 1);
    RememberWorkingDirectory(folder_.path());
  }
  void TearDown() override {
    ::setenv("PATH", savedPath_.c_str(), 1);
    RememberWorkingDirectory("");
  }
  void install(const std::string& name, const std::string& marker) {
    const std::string path = folder_ / ("bin/" + name);
    std::ofstream(path) << "#!/bin/sh\necho started > " << folder_ / marker << "\n";
    ::chmod(path.c_str(), 0755);
  }
  std::vector<std::uint8_t> backupFile() {
    std::vector<std::uint8_t> bytes;
    platform::readWholeFile(folder_ / kBackupFile, 16, bytes);
    return bytes;
  }

  ::quorix::testing::TempFolder folder_;
  std::string savedPath_;
};

TEST_F(Companions, BackupWritesTheMarkerAndStartsTheProgram) {
  install("stashkeep", "backup-ran");
  EXPECT_TRUE(StartBackupProgram(kBackupByUser));
  EXPECT_EQ(backupFile(), (std::vector<std::uint8_t>{1, 0, 0, 0}));
  EXPECT_TRUE(fileAppears(folder_ / "backup-ran"));
  EXPECT_TRUE(StartBackupProgram(kBackupByServer));
  EXPECT_EQ(backupFile(), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST_F(Companions, WithoutTheProgramTheMarkerIsWrittenAndTheStartFails) {
  int error = 0;
  EXPECT_FALSE(StartBackupProgram(kBackupByServer, &error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(backupFile(), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(StartTrackerProgram(nullptr), 0);
}

TEST_F(Companions, TheTrackerIsFoundByItsNameOrByTheMachineSetting) {
  install("Pendrake", "tracker-ran");
  EXPECT_EQ(FindCompanionProgram("Pendrake"), folder_ / "bin/Pendrake");
  EXPECT_EQ(StartTrackerProgram(nullptr), 1);
  EXPECT_TRUE(fileAppears(folder_ / "tracker-ran"));

  settings::SettingsStore user, machine;
  ASSERT_EQ(user.open(folder_ / "user.settings"), settings::SettingsResult::Ok);
  ASSERT_EQ(machine.open(folder_ / "machine.settings"), settings::SettingsResult::Ok);
  ASSERT_TRUE(platform::makeFolders(folder_ / "vantorel").ok());
  const std::string configured = folder_ / "vantorel/tracker.sh";
  std::ofstream(configured) << "#!/bin/sh\necho here > from-own-folder\n";
  ::chmod(configured.c_str(), 0755);
  ASSERT_EQ(machine.writeString(kTrackerKey, kTrackerValue, configured), settings::SettingsResult::Ok);
  Profile profile(&user, &machine);
  EXPECT_EQ(StartTrackerProgram(&profile), 1);
  EXPECT_TRUE(fileAppears(folder_ / "vantorel/from-own-folder"));
}

}  // namespace
}  // namespace quorix::client
