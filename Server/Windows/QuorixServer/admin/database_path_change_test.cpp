// The move of the server's folder: the copy, the removal, the switch of the
// paths and the rewrite of the configuration file.
#include <gtest/gtest.h>

#include <filesystem>

#include "Server/Windows/QuorixServer/admin/database_path_change.h"
#include "Server/Windows/QuorixServer/admin/folder_copy.h"
#include "Server/Windows/QuorixServer/config/config_file.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> textsOf(const std::vector<AdminNotice>& notices) {
  std::vector<std::string> texts;
  for (const AdminNotice& notice : notices) texts.push_back(notice.text);
  return texts;
}

// A server folder with a database, logs, a note store and a preferences
// file, and a configuration file with the administrator's own lines.
class DatabaseMove : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerContext& c = context();
    const std::string old = folder_ / "data/quorixdb";
    c.settings.update([&](ServerSettings& s) {
      s.quorixdatabasePath = old;
      s.databasePath = old + "/db/";
      s.logPath = old + "/log/";
    });
    fs::create_directories(old + "/db");
    fs::create_directories(old + "/log");
    fs::create_directories(old + "/UnSentMsg");
    writeText(old + "/db/pc1", "record of pc1");
    writeText(old + "/log/server.log", "line\n");
    writeText(old + "/UnSentMsg/17", std::string(3 << 20, 'b'));  // a body larger than one copy piece
    writeText(old + "/passwd", "pw");
    writeText(old + "/preferences", std::string("\x00\0\0\0\x09\0\0\0", 8));
    fs::create_directories(folder_ / "sys");
    config_ = "# site settings\nNetworkAddr=10.1.0.0/16\nLogPath=" + old + "/log\nDatabasePath=" + old +
              "/db\nQuorixdatabasePath=" + old + "\nReportPath=/srv/reports\n";
    writeText(c.settings.current().configFilePath, config_);
  }
  ServerContext& context() { return folder_.context(); }
  std::string oldFolder() { return folder_ / "data/quorixdb"; }
  std::string configText() { return readText(context().settings.current().configFilePath); }

  ServerTestFolder folder_;
  std::string config_;
};

TEST_F(DatabaseMove, AMoveCopiesEverythingSwitchesThePathsAndDeletesTheOldFolder) {
  const std::string parent = folder_ / "new";
  fs::create_directories(parent);
  std::vector<AdminNotice> notices;
  ASSERT_EQ(ChangeDatabasePath(context(), parent + "/", true, notices), PathChangeResult::Changed);
  EXPECT_EQ(textsOf(notices), std::vector<std::string>{"Quorix Database changed"});
  const std::string moved = parent + "/quorixdb";
  EXPECT_EQ(readText(moved + "/db/pc1"), "record of pc1");
  EXPECT_EQ(readText(moved + "/log/server.log"), "line\n");
  EXPECT_EQ(fs::file_size(moved + "/UnSentMsg/17"), 3u << 20);
  EXPECT_EQ(readText(moved + "/passwd"), "pw");
  EXPECT_FALSE(fs::exists(oldFolder()));

  const ServerSettings s = context().settings.current();
  EXPECT_EQ(s.quorixdatabasePath, moved);
  EXPECT_EQ(s.databasePath, moved + "/db/");
  EXPECT_EQ(s.logPath, moved + "/log/");
  EXPECT_EQ(s.maxLogMB, 9u);  // the moved preferences, read back
  EXPECT_EQ(s.timeSyncOption, 0u);
  EXPECT_EQ(configText(), "# site settings\nNetworkAddr=10.1.0.0/16\nLogPath=" + moved + "/log\nDatabasePath=" +
                              moved + "/db\nQuorixdatabasePath=" + moved + "\nReportPath=/srv/reports\n");
}

TEST_F(DatabaseMove, WithoutTheMoveOnlyThePathsChangeAndTheNewFolderGetsFreshPreferences) {
  const std::string parent = folder_ / "elsewhere";
  std::vector<AdminNotice> notices;
  ASSERT_EQ(ChangeDatabasePath(context(), parent, false, notices), PathChangeResult::Changed);
  EXPECT_EQ(readText(oldFolder() + "/db/pc1"), "record of pc1");
  EXPECT_FALSE(fs::exists(parent + "/quorixdb/db"));
  EXPECT_EQ(readText(parent + "/quorixdb/preferences"), std::string("\x01\0\0\0\x02\0\0\0", 8));
  const ServerSettings s = context().settings.current();
  EXPECT_EQ(s.quorixdatabasePath, parent + "/quorixdb");
  EXPECT_EQ(s.maxLogMB, 2u);
  EXPECT_NE(configText().find("QuorixdatabasePath=" + parent + "/quorixdb\n"), std::string::npos);
}

TEST_F(DatabaseMove, AFailedCopyKeepsTheOldPathsAndRemovesWhatItCopied) {
  // A link to nothing cannot be read: the copy stops there.
  fs::create_symlink(folder_ / "nowhere", oldFolder() + "/db/zz-broken");
  const ServerSettings before = context().settings.current();
  const std::string parent = folder_ / "new";
  std::vector<AdminNotice> notices;
  EXPECT_EQ(ChangeDatabasePath(context(), parent, true, notices), PathChangeResult::NotMoved);
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back().text, "QuorixDatabase is not moved completely to NewLocation");
  EXPECT_EQ(notices.back().caption, "Quorix Server");
  EXPECT_EQ(notices.back().style.icon, platform::MessageBoxIcon::Stop);
  EXPECT_FALSE(fs::exists(parent + "/quorixdb"));
  EXPECT_EQ(readText(oldFolder() + "/db/pc1"), "record of pc1");
  const ServerSettings after = context().settings.current();
  EXPECT_EQ(after.quorixdatabasePath, before.quorixdatabasePath);
  EXPECT_EQ(after.databasePath, before.databasePath);
  EXPECT_EQ(after.logPath, before.logPath);
  EXPECT_EQ(configText(), config_);
}

TEST_F(DatabaseMove, AMoveIntoItselfAnOccupiedFolderOrNoFolderChangesNothing) {
  fs::create_directories(folder_ / "taken/quorixdb");
  writeText(folder_ / "taken/quorixdb/someone-else", "x");
  const struct {
    const char* name;
    std::string folder;
    PathChangeResult result;
  } cases[] = {
      {"the old folder's parent", folder_ / "data", PathChangeResult::InsideOldFolder},
      {"inside the old folder", oldFolder() + "/db", PathChangeResult::InsideOldFolder},
      {"a folder that holds files", folder_ / "taken", PathChangeResult::DestinationOccupied},
      {"relative", "relative/folder", PathChangeResult::InvalidFolder},
      {"empty", "", PathChangeResult::InvalidFolder},
  };
  const ServerSettings before = context().settings.current();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<AdminNotice> notices;
    EXPECT_EQ(ChangeDatabasePath(context(), c.folder, true, notices), c.result);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(context().settings.current().quorixdatabasePath, before.quorixdatabasePath);
    EXPECT_EQ(readText(oldFolder() + "/db/pc1"), "record of pc1");
    EXPECT_EQ(configText(), config_);
  }
  EXPECT_EQ(readText(folder_ / "taken/quorixdb/someone-else"), "x");
}

TEST(DatabasePaths, TheServerFolderGoesDirectlyUnderTheChosenFolder) {
  const struct {
    const char* folder;
    const char* quorixdb;
  } cases[] = {
      {"/", "/quorixdb"},
      {"/srv/", "/srv/quorixdb"},
      {"/srv//data/./x/..", "/srv/data/quorixdb"},
      {"/srv\\data", "/srv/data/quorixdb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    DatabasePaths paths;
    ASSERT_TRUE(deriveDatabasePaths(c.folder, paths));
    EXPECT_EQ(paths.quorixdatabasePath, c.quorixdb);
    EXPECT_EQ(paths.databasePath, std::string(c.quorixdb) + "/db");
    EXPECT_EQ(paths.logPath, std::string(c.quorixdb) + "/log");
  }
}

TEST(FolderCopy, HiddenNamesArePassedOverAndAnEntryThatIsNoFileStopsTheCopy) {
  ::quorix::testing::TempFolder folder;
  fs::create_directories(folder / "from/sub");
  writeText(folder / "from/a", "a");
  writeText(folder / "from/.hidden", "h");
  writeText(folder / "from/sub/b", "b");
  fs::create_symlink(folder / "from/a", folder / "from/link");
  std::vector<AdminNotice> notices;
  ASSERT_EQ(CopyAllFilesDir(folder / "from", folder / "to", notices), 1);
  EXPECT_EQ(readText(folder / "to/a"), "a");
  EXPECT_EQ(readText(folder / "to/sub/b"), "b");
  EXPECT_EQ(readText(folder / "to/link"), "a");  // a link to a file is copied as the file
  EXPECT_FALSE(fs::exists(folder / "to/.hidden"));
  EXPECT_EQ(fs::status(folder / "to/a").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  EXPECT_EQ(CopyAllFilesDir(folder / "missing", folder / "to2", notices), 0);
  fs::create_symlink(folder / "from/sub", folder / "from/folder-link");
  EXPECT_EQ(CopyAllFilesDir(folder / "from", folder / "to3", notices), 0);
  EXPECT_TRUE(notices.empty());

  // The removal keeps a folder that still holds a hidden name.
  EXPECT_EQ(RemoveAllFilesDir(folder / "from", notices), 0);
  EXPECT_TRUE(fs::exists(folder / "from/.hidden"));
  EXPECT_FALSE(fs::exists(folder / "from/sub"));
  EXPECT_EQ(RemoveAllFilesDir(folder / "to", notices), 1);
  EXPECT_FALSE(fs::exists(folder / "to"));
  EXPECT_EQ(RemoveAllFilesDir(folder / "to", notices), 0);
  EXPECT_EQ(textsOf(notices), std::vector<std::string>{"Unable to get the dir path"});
}

}  // namespace
}  // namespace quorix::server
