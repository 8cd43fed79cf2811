// The move of the server's folder against kills and mounted volumes: a move
// killed at any of its steps is finished or undone by the next start, or
// undone by the next move, with nothing lost; a move into an empty mount
// point copies onto the volume itself.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "Platform/testing/cut_short.h"
#include "Platform/testing/own_file_system.h"
#include "Server/Windows/QuorixServer/admin/database_move.h"
#include "Server/Windows/QuorixServer/admin/database_move_fixture.h"
#include "Server/Windows/QuorixServer/admin/database_path_change.h"

namespace quorix::server {
namespace {

namespace fs = std::filesystem;
using testing::DatabaseMove;
using testing::namesIn;
using testing::textsOf;

// Runs work in a copy of this process that is killed (SIGKILL, as kill -9
// would) when the move reaches its step number `killAt` (counted from 1).
// The signal that ended the copy, 0 when the move ended first, -1 when no
// copy could be made.
int runKilledAtStep(int killAt, const std::function<void(const MoveHooks&)>& work) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    int reached = 0;
    work(MoveHooks{[&](MoveStep) {
      if (++reached == killAt) ::raise(SIGKILL);
    }});
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// How the folder is chosen as the destination's parent.
enum class Destination {
  PlainFolder,  // quorixdb is made in it
  MountPoint,   // quorixdb is an empty volume (with a fresh volume's lost+found)
};

// How the kill is found out.
enum class Recovery {
  NextStart,  // the start-up finishes or undoes the move; an undone one is moved again
  NextMove,   // a move to the same place, without a start between
};

struct KillCase {
  const char* name;
  Destination destination;
  Recovery recovery;
};

class KilledMove : public DatabaseMove, public ::testing::WithParamInterface<KillCase> {
 protected:
  // Runs body with the destination's parent ready: for a mount point, on a
  // thread whose private mount namespace has a volume at parent/quorixdb.
  void withDestination(const std::string& parent, const std::function<void()>& body) {
    if (GetParam().destination == Destination::PlainFolder) {
      body();
      return;
    }
    const std::string why = ::quorix::testing::runWithOwnFileSystem(parent + "/quorixdb", [&] {
      fs::create_directories(parent + "/quorixdb/lost+found");
      body();
    });
    if (!why.empty()) GTEST_SKIP() << why;
  }
};

TEST_P(KilledMove, AtEveryStepNothingIsLostAndTheMoveIsFinishedOrUndone) {
  const KillCase& c = GetParam();
  const std::string parent = folder_ / "new";
  const std::string moved = parent + "/quorixdb";
  fs::create_directories(parent);
  withDestination(parent, [&] {
    // Kills at step 1, 2, ... until a move runs to its end (bounded: a move
    // has fewer than 40 steps).
    bool ranThrough = false;
    for (int step = 1; step < 40 && !ranThrough; ++step) {
      SCOPED_TRACE("killed at step " + std::to_string(step));
      const int killedBy = runKilledAtStep(step, [&](const MoveHooks& hooks) {
        std::vector<AdminNotice> notices;
        (void)ChangeDatabasePath(context(), parent, true, notices, hooks);
      });
      ASSERT_GE(killedBy, 0);
      ranThrough = killedBy == 0;

      std::vector<AdminNotice> notices;
      if (c.recovery == Recovery::NextStart) {
        restart();
        expectOneWholeServerFolder(moved);
      } else {
        readConfiguration();
      }
      if (context().settings.current().quorixdatabasePath == oldFolder()) {
        ASSERT_EQ(ChangeDatabasePath(context(), parent, true, notices), PathChangeResult::Changed)
            << ::testing::PrintToString(textsOf(notices));
        expectOneWholeServerFolder(moved);
      }
      ASSERT_EQ(context().settings.current().quorixdatabasePath, moved);
      if (::testing::Test::HasFailure()) return;

      // Back where it was, for the next kill (a move that finds the old
      // folder of a move killed after its switch deletes it first).
      ASSERT_EQ(ChangeDatabasePath(context(), folder_ / "data", true, notices), PathChangeResult::Changed)
          << ::testing::PrintToString(textsOf(notices));
      ASSERT_EQ(context().settings.current().quorixdatabasePath, oldFolder());
      expectOneWholeServerFolder(moved);
    }
    EXPECT_TRUE(ranThrough) << "the move never ran to its end";
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledMove,
    ::testing::Values(KillCase{"IntoAFolderFoundByTheNextStart", Destination::PlainFolder, Recovery::NextStart},
                      KillCase{"IntoAFolderFoundByTheNextMove", Destination::PlainFolder, Recovery::NextMove},
                      KillCase{"IntoAMountPointFoundByTheNextStart", Destination::MountPoint, Recovery::NextStart},
                      KillCase{"IntoAMountPointFoundByTheNextMove", Destination::MountPoint, Recovery::NextMove}),
    [](const auto& info) { return std::string(info.param.name); });

// A kill after the copy took its place, before the
// configuration was rewritten (here at that file's first write, the only
// one longer than 200 bytes). The next start finishes the move.
TEST_F(DatabaseMove, AMoveKilledBeforeTheConfigurationIsRewrittenIsFinishedByTheNextStart) {
  fs::resize_file(oldFolder() + "/UnSentMsg/17", 100);
  const std::string parent = folder_ / "new";
  const int killedBy = ::quorix::testing::runKilledAtFileSize(200, [&] {
    std::vector<AdminNotice> notices;
    (void)ChangeDatabasePath(context(), parent, true, notices);
  });
  ASSERT_EQ(killedBy, SIGKILL);
  EXPECT_EQ(configText(), config_);
  EXPECT_EQ(readText(parent + "/quorixdb/db/pc1"), "record of pc1");

  restart();
  const std::string moved = parent + "/quorixdb";
  EXPECT_EQ(context().settings.current().quorixdatabasePath, moved);
  EXPECT_EQ(readText(moved + "/db/pc1"), "record of pc1");
  EXPECT_EQ(fs::file_size(moved + "/UnSentMsg/17"), 100u);
  EXPECT_FALSE(fs::exists(oldFolder()));
  EXPECT_EQ(namesIn(parent), std::vector<std::string>{"quorixdb"});
  EXPECT_NE(readText(moved + "/log/server.log")
                .find("The move of the server folder from " + oldFolder() + " to " + moved + " is finished"),
            std::string::npos);
}

// The same kill, and a retry of the move without a start between: the copy
// is the move's own and is made again.
TEST_F(DatabaseMove, AMoveKilledBeforeTheConfigurationIsRewrittenCanBeRetried) {
  fs::resize_file(oldFolder() + "/UnSentMsg/17", 100);
  const std::string parent = folder_ / "new";
  ASSERT_EQ(::quorix::testing::runKilledAtFileSize(200,
                                                   [&] {
                                                     std::vector<AdminNotice> notices;
                                                     (void)ChangeDatabasePath(context(), parent, true, notices);
                                                   }),
            SIGKILL);
  writeText(oldFolder() + "/passwd", "changed since");  // the server ran on

  std::vector<AdminNotice> notices;
  ASSERT_EQ(ChangeDatabasePath(context(), parent, true, notices), PathChangeResult::Changed)
      << ::testing::PrintToString(textsOf(notices));
  EXPECT_EQ(textsOf(notices), std::vector<std::string>{"Quorix Database changed"});
  EXPECT_EQ(readText(parent + "/quorixdb/passwd"), "changed since");
  EXPECT_FALSE(fs::exists(oldFolder()));
}

// A volume set aside for the database, mounted at <chosen>/quorixdb: the
// copy is made on it, the server folder is the volume's root, and the
// volume's lost+found stays.
TEST_F(DatabaseMove, AMoveIntoAnEmptyMountPointCopiesOntoTheVolume) {
  const std::string parent = folder_ / "new";
  const std::string moved = parent + "/quorixdb";
  fs::permissions(oldFolder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  const std::string why = ::quorix::testing::runWithOwnFileSystem(moved, [&] {
    fs::create_directories(moved + "/lost+found");
    std::vector<AdminNotice> notices;
    ASSERT_EQ(ChangeDatabasePath(context(), parent, true, notices), PathChangeResult::Changed)
        << ::testing::PrintToString(textsOf(notices));
    EXPECT_EQ(textsOf(notices), std::vector<std::string>{"Quorix Database changed"});
    const std::vector<std::string> expected = {"UnSentMsg", "db", "log", "lost+found", "passwd", "preferences"};
    EXPECT_EQ(namesIn(moved), expected);
    EXPECT_EQ(readText(moved + "/db/pc1"), "record of pc1");
    EXPECT_EQ(fs::file_size(moved + "/UnSentMsg/17"), 3u << 20);
    EXPECT_EQ(fs::status(moved).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(context().settings.current().quorixdatabasePath, moved);
    EXPECT_FALSE(fs::exists(oldFolder()));
    EXPECT_EQ(namesIn(parent), std::vector<std::string>{"quorixdb"});
  });
  if (!why.empty()) GTEST_SKIP() << why;
}

// A volume that holds files of its own is not a free destination.
TEST_F(DatabaseMove, AMountPointThatHoldsFilesIsRefused) {
  const std::string parent = folder_ / "new";
  const std::string moved = parent + "/quorixdb";
  const std::string why = ::quorix::testing::runWithOwnFileSystem(moved, [&] {
    writeText(moved + "/someone-else", "x");
    std::vector<AdminNotice> notices;
    EXPECT_EQ(ChangeDatabasePath(context(), parent, true, notices), PathChangeResult::DestinationOccupied);
    EXPECT_EQ(namesIn(moved), std::vector<std::string>{"someone-else"});
    EXPECT_EQ(context().settings.current().quorixdatabasePath, oldFolder());
    EXPECT_EQ(configText(), config_);
  });
  if (!why.empty()) GTEST_SKIP() << why;
}

// A journal or mark is one line naming a folder by its absolute path;
// anything else names no folder, so that a damaged file never sends a move
// to a folder it was not meant for.
TEST(MovePathText, NamesAFolderOnlyByOneLineOfAbsolutePath) {
  const struct {
    const char* name;
    std::string bytes;
    std::optional<std::string> folder;
  } cases[] = {
      {"line", "/srv/data/quorixdb\n", "/srv/data/quorixdb"},
      {"without line end", "/srv/data/quorixdb", "/srv/data/quorixdb"},
      {"with return", "/srv/data/quorixdb\r\n", "/srv/data/quorixdb"},
      {"steps and slashes", "/srv//data/./x/../quorixdb/\n", "/srv/data/quorixdb"},
      {"empty", "", std::nullopt},
      {"line end only", "\n", std::nullopt},
      {"relative", "srv/quorixdb\n", std::nullopt},
      {"second line", "/srv/a\n/srv/b\n", std::nullopt},
      {"nul", std::string("/srv/a\0/etc", 11), std::nullopt},
      {"control character", "/srv/\x1b[2Ja\n", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    EXPECT_EQ(readMovePathText(std::span<const std::uint8_t>(bytes, c.bytes.size())), c.folder) << c.name;
  }
}

}  // namespace
}  // namespace quorix::server
