// The move of the server's folder: the copy, the removal, the switch of the
// paths and the rewrite of the configuration file.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "Platform/testing/cut_short.h"
#include "Server/Windows/QuorixServer/admin/database_move_fixture.h"
#include "Server/Windows/QuorixServer/admin/database_path_change.h"
#include "Server/Windows/QuorixServer/admin/folder_copy.h"
#include "Server/Windows/QuorixServer/config/config_file.h"
#include "Server/Windows/QuorixServer/config/data_folders.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

namespace fs = std::filesystem;
using testing::DatabaseMove;
using testing::namesIn;
using testing::textsOf;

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

// A move killed in the middle of its copy (here at the write that takes a
// file past 1 MiB, inside the 3 MiB body file) leaves no half copy under
// the destination's name, and the next move goes through.
TEST_F(DatabaseMove, AMoveKilledDuringItsCopyCanBeRetried) {
  const std::string parent = folder_ / "new";
  const int killedBy = ::quorix::testing::runKilledAtFileSize(1 << 20, [&] {
    std::vector<AdminNotice> notices;
    (void)ChangeDatabasePath(context(), parent, true, notices);
  });
  ASSERT_EQ(killedBy, SIGKILL);
  EXPECT_FALSE(fs::exists(parent + "/quorixdb"));
  EXPECT_EQ(readText(oldFolder() + "/db/pc1"), "record of pc1");
  EXPECT_EQ(configText(), config_);

  std::vector<AdminNotice> notices;
  ASSERT_EQ(ChangeDatabasePath(context(), parent, true, notices), PathChangeResult::Changed);
  EXPECT_EQ(textsOf(notices), std::vector<std::string>{"Quorix Database changed"});
  const std::string moved = parent + "/quorixdb";
  EXPECT_EQ(fs::file_size(moved + "/UnSentMsg/17"), 3u << 20);
  EXPECT_EQ(readText(moved + "/db/pc1"), "record of pc1");
  EXPECT_EQ(namesIn(parent), std::vector<std::string>{"quorixdb"});  // the killed move's copy is gone
  EXPECT_FALSE(fs::exists(oldFolder()));
}

// The copies keep their originals' permission bits, folders included.
TEST_F(DatabaseMove, TheMovedFilesAndFoldersKeepTheirPermissions) {
  const struct {
    const char* name;
    fs::perms perms;
  } entries[] = {
      {"passwd", fs::perms::owner_read | fs::perms::owner_write},
      {"db/pc1", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read},
      {"log/server.log", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
      {"db", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec},
      {"UnSentMsg", fs::perms::owner_all},
  };
  for (const auto& e : entries) fs::permissions(oldFolder() + "/" + e.name, e.perms);
  const std::string parent = folder_ / "new";
  std::vector<AdminNotice> notices;
  ASSERT_EQ(ChangeDatabasePath(context(), parent, true, notices), PathChangeResult::Changed);
  for (const auto& e : entries) {
    EXPECT_EQ(fs::status(parent + "/quorixdb/" + e.name).permissions() & fs::perms::all, e.perms) << e.name;
  }
}

// What the server keeps hidden in its folder (the record writer's staging
// folder, even holding a record a crash left there) goes with the old
// folder: nothing of the old folder stays.
TEST_F(DatabaseMove, TheServersOwnHiddenFoldersLeaveWithTheOldFolder) {
  fs::create_directories(oldFolder() + "/db/.staging");
  writeText(oldFolder() + "/db/.staging/pc1", "half a record");
  fs::create_directories(oldFolder() + "/.db.staging");
  const std::string parent = folder_ / "new";
  std::vector<AdminNotice> notices;
  ASSERT_EQ(ChangeDatabasePath(context(), parent, true, notices), PathChangeResult::Changed);
  EXPECT_FALSE(fs::exists(oldFolder()));
  EXPECT_EQ(namesIn(parent + "/quorixdb/db"), std::vector<std::string>{"pc1"});
}

// A restart after the move reads the configuration file again: the report
// folder, which the file does not name, follows the server's folder and
// none comes back at the old place.
TEST_F(DatabaseMove, ARestartAfterTheMoveMakesNoFolderAtTheOldPlace) {
  config_ = "# site settings\nLogPath=" + oldFolder() + "/log\nDatabasePath=" + oldFolder() +
            "/db\nQuorixdatabasePath=" + oldFolder() + "\n";
  writeText(context().settings.current().configFilePath, config_);
  fs::create_directories(oldFolder() + "/report");
  const std::string parent = folder_ / "new";
  std::vector<AdminNotice> notices;
  ASSERT_EQ(ChangeDatabasePath(context(), parent, true, notices), PathChangeResult::Changed);
  const std::string moved = parent + "/quorixdb";
  EXPECT_EQ(context().settings.current().reportPath, moved + "/report/");

  // The start-up's reading of the configuration and making of the folders.
  InitializeData(context().settings);
  CreateConfigFileIfAbsent(context(), 1);
  ReadOptionsFromConfigFile(context());
  CreateDataFolders(context());
  const ServerSettings s = context().settings.current();
  EXPECT_EQ(s.quorixdatabasePath, moved);
  EXPECT_EQ(s.reportPath, moved + "/report/");
  EXPECT_TRUE(fs::is_directory(moved + "/report"));
  EXPECT_FALSE(fs::exists(oldFolder()));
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

// A folder whose name holds a control character is refused before
// anything moves, with or without the move: qxserver.conf could not keep
// its name, and the next start would use another folder.
TEST_F(DatabaseMove, AFolderWhoseNameHoldsAControlCharacterIsRefusedBeforeAnythingMoves) {
  const struct {
    const char* name;
    std::string leaf;  // made under the test's folder
    const char* named;
  } cases[] = {
      {"trailing carriage return", "data\r", "a carriage return"},
      {"tab", "da\tta", "a tab"},
      {"line feed", "new\nfolder", "a line feed"},
      {"other C0", std::string("x\x01y"), "the control character 0x01"},
      {"escape", std::string("x\x1b[0m"), "the control character 0x1B"},
      {"delete", std::string("x\x7f"), "a delete character"},
  };
  const ServerSettings before = context().settings.current();
  const std::vector<std::string> oldNames = namesIn(oldFolder());
  for (const auto& c : cases) {
    for (const bool move : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (move ? ", with the move" : ", without the move"));
      const std::string parent = folder_ / c.leaf;
      fs::create_directories(parent);
      std::vector<AdminNotice> notices;
      EXPECT_EQ(ChangeDatabasePath(context(), parent, move, notices), PathChangeResult::ControlCharacter);
      ASSERT_EQ(notices.size(), 1u);
      EXPECT_EQ(notices[0].text, "The folder \"" + escapeControlCharacters(parent) +
                                     "\" cannot hold the database: its name holds " + c.named +
                                     ". Choose a folder whose name has none.");
      EXPECT_EQ(notices[0].style.icon, platform::MessageBoxIcon::Stop);
      EXPECT_EQ(context().settings.current().quorixdatabasePath, before.quorixdatabasePath);
      EXPECT_EQ(context().settings.current().logPath, before.logPath);
      EXPECT_EQ(configText(), config_);
      EXPECT_EQ(namesIn(oldFolder()), oldNames);  // no journal either
      EXPECT_EQ(namesIn(parent), std::vector<std::string>{});
      // The next start finds the server's folder where it was.
      restart();
      EXPECT_EQ(context().settings.current().quorixdatabasePath, before.quorixdatabasePath);
      EXPECT_EQ(readText(oldFolder() + "/db/pc1"), "record of pc1");
    }
  }
}

// A folder named by its drive letter lands under the data root: the paths
// written for it are checked too, and the box names the one at fault.
TEST(DatabasePaths, TheFoldersWrittenForADriveLetterAreCheckedToo) {
  ServerTestFolder folder;
  platform::setPathRootsForTesting({folder / "sys", folder / "da\tta", folder / "run"});
  std::vector<AdminNotice> notices;
  EXPECT_EQ(refuseDatabaseFolder("c:\\srv", notices), PathChangeResult::ControlCharacter);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "The folder \"" + folder / "da\\x09ta/srv/quorixdb" +
                                 "\" cannot hold the database: its name holds a tab. Choose a folder whose name has "
                                 "none.");
  notices.clear();
  EXPECT_EQ(refuseDatabaseFolder(folder / "plain", notices), std::nullopt);
  EXPECT_TRUE(notices.empty());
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
  // Each copy has its original's permission bits.
  EXPECT_EQ(fs::status(folder / "to/a").permissions(), fs::status(folder / "from/a").permissions());
  EXPECT_EQ(fs::status(folder / "to/sub").permissions(), fs::status(folder / "from/sub").permissions());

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
