// File stamps and the stamping clock: when a stamp tells every later change
// apart, and, on real file systems, that tables kept between opens never
// hide a change another process makes right after a close.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "Platform/compound/compound_test_support.h"
#include "Platform/compound/file_stamp.h"
#include "Platform/compound/parsed_cache.h"
#include "Platform/testing/own_file_system.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::compound {
namespace {

using testing::pattern;
using testing::readWholeStream;
using testing::writeWholeStream;

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1'000'000'000;
// A time with nanoseconds, as a file system with fine times gives.
constexpr std::int64_t kFine = 1'797'000'000'123'456'789;
// A time on a whole second, as one that keeps seconds gives.
constexpr std::int64_t kWhole = 1'797'000'000'000'000'000;

FileStamp stampAt(std::int64_t modified, std::int64_t changed) {
  FileStamp stamp;
  stamp.device = 1;
  stamp.inode = 2;
  stamp.size = 1536;
  stamp.modifiedNanos = modified;
  stamp.changedNanos = changed;
  return stamp;
}

TEST(FileStamps, AStampIsSettledOnceTheClockHasPassedItByTheFileSystemsStep) {
  struct Case {
    const char* label;
    std::int64_t modified;
    std::int64_t changed;
    std::int64_t coarse;
    bool finer;
    bool settled;
  };
  const Case cases[] = {
      {"fine, the clock at the stamp", kFine, kFine, kFine, true, false},
      {"fine, the clock a nanosecond on", kFine, kFine, kFine + 1, true, false},
      {"fine, the clock a step on", kFine, kFine, kFine + 2, true, true},
      {"fine, the clock a tick on", kFine, kFine, kFine + 4 * kMs, false, true},
      {"the newer time counts", kFine - kSecond, kFine, kFine + 1, true, false},
      {"whole seconds, the clock one on", kWhole, kWhole, kWhole + kSecond, true, false},
      {"whole seconds, the clock two on", kWhole, kWhole, kWhole + 2 * kSecond, true, true},
      {"hundredths, within their step", kWhole + 30 * kMs, kWhole + 30 * kMs, kWhole + 40 * kMs, true, false},
      {"hundredths, past their step", kWhole + 30 * kMs, kWhole + 30 * kMs, kWhole + 50 * kMs, true, true},
      {"a finer time ahead of the clock", kFine, kFine + 3 * kMs, kFine, true, true},
      {"ahead of the clock elsewhere", kFine, kFine + 3 * kMs, kFine, false, false},
      {"far apart times", INT64_MIN + 1, INT64_MIN + 1, INT64_MAX, false, true},
  };
  for (const Case& c : cases) {
    StampClock clock;
    clock.coarseNanos = c.coarse;
    clock.finerAfterALook = c.finer;
    EXPECT_EQ(stampIsSettled(stampAt(c.modified, c.changed), clock), c.settled) << c.label;
  }
}

// Renames "A" to "B" and "B" to "A" in two commits: each commit moves the
// directory and the FAT to sectors of their own, the second back to where
// they were, so the file's header and size come back while its names point
// at each other's streams.
Result swapNames(const std::string& path) {
  Storage root;
  if (const Result r = openFile(path, Access::readWrite, root); r != Result::ok) return r;
  if (const Result r = root.renameElement(u"A", u"T"); r != Result::ok) return r;
  if (const Result r = root.commit(); r != Result::ok) return r;
  if (const Result r = root.renameElement(u"B", u"A"); r != Result::ok) return r;
  if (const Result r = root.renameElement(u"T", u"B"); r != Result::ok) return r;
  return root.release();
}

bool sameStamp(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// What happened over the trials of swapRightAfterClose.
struct SwapTrials {
  std::string skipped;  // why the file system could not be mounted
  int trials = 0;
  int unseen = 0;  // the other process's swap kept the file's stamp
  int kept = 0;    // the close kept the tables
};

// Another process swaps two streams' names right after this one closed the
// file, on a file system of that type of its own. Every trial: the next
// open finds the streams where they now are; tables kept at the close had a
// stamp that the swap then moved; and on tmpfs, a close whose stamp holds a
// finer time than the coarse clock's keeps the tables.
void swapRightAfterClose(const std::string& type, SwapTrials& out) {
  quorix::testing::TempFolder dir;
  const std::string mount = dir / type;
  const std::vector<std::uint8_t> first = pattern(5000, 1);
  const std::vector<std::uint8_t> second = pattern(5000, 2);
  out.skipped = quorix::testing::runWithOwnFileSystem(
      mount,
      [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (; out.trials < 40 && std::chrono::steady_clock::now() < deadline; ++out.trials) {
          SCOPED_TRACE("trial " + std::to_string(out.trials));
          detail::forgetParsedFiles();
          const std::string path = mount + "/Inbox" + std::to_string(out.trials);
          // The other process is ready before the close, so that its change
          // follows the close as closely as it can. It starts before the
          // file is opened here: a copy of this open would hold the lock.
          int go[2];
          ASSERT_EQ(::pipe(go), 0);
          const pid_t child = ::fork();
          if (child == 0) {
            char byte = 0;
            ::close(go[1]);
            if (::read(go[0], &byte, 1) != 1) ::_exit(100);
            ::_exit(static_cast<int>(swapNames(path)));
          }
          ::close(go[0]);
          ASSERT_GT(child, 0);
          Storage root;
          ASSERT_EQ(createFile(path, CreateMode::failIfExists, root), Result::ok);
          ASSERT_EQ(writeWholeStream(root, "A", first), Result::ok);
          ASSERT_EQ(writeWholeStream(root, "B", second), Result::ok);
          ASSERT_EQ(root.release(), Result::ok);
          const bool kept = detail::parsedFileCount() == 1;
          struct stat closed {};
          ASSERT_EQ(::stat(path.c_str(), &closed), 0);
          timespec coarse{};
          ASSERT_EQ(::clock_gettime(CLOCK_REALTIME_COARSE, &coarse), 0);
          ASSERT_EQ(::write(go[1], "g", 1), 1);
          ::close(go[1]);
          int status = 0;
          ASSERT_EQ(::waitpid(child, &status, 0), child);
          ASSERT_TRUE(WIFEXITED(status));
          ASSERT_EQ(WEXITSTATUS(status), static_cast<int>(Result::ok));
          struct stat swapped {};
          ASSERT_EQ(::stat(path.c_str(), &swapped), 0);
          const bool unseen = sameStamp(closed, swapped);
          out.unseen += unseen ? 1 : 0;
          out.kept += kept ? 1 : 0;
          EXPECT_FALSE(kept && unseen) << "tables kept although a change could keep the stamp";
          const auto nanos = [](const timespec& t) { return std::int64_t{t.tv_sec} * kSecond + t.tv_nsec; };
          if (type == "tmpfs" && nanos(closed.st_ctim) > nanos(coarse)) {
            EXPECT_TRUE(kept) << "a finer time than the clock's";
          }
          ASSERT_EQ(openFile(path, Access::read, root), Result::ok);
          std::vector<std::uint8_t> a;
          std::vector<std::uint8_t> b;
          ASSERT_EQ(readWholeStream(root, "A", a), Result::ok);
          ASSERT_EQ(readWholeStream(root, "B", b), Result::ok);
          ASSERT_TRUE(a == second && b == first) << "the names still point where they did";
          ASSERT_EQ(root.release(), Result::ok);
        }
      },
      type);
  detail::forgetParsedFiles();
}

// ramfs stamps every change with the kernel's coarse clock, which steps
// once a tick (or with a finer time given to another file system's file,
// which may lie ahead of it): a swap within the tick of the close keeps the
// file's stamp, header and size, and the tables of that close must not be
// kept.
TEST(FileStamps, OnACoarseFileSystemAChangeRightAfterACloseIsNotHidden) {
  SwapTrials trials;
  swapRightAfterClose("ramfs", trials);
  if (!trials.skipped.empty()) GTEST_SKIP() << trials.skipped;
  if (trials.unseen == 0) GTEST_SKIP() << "the clock ticked between close and swap in all " << trials.trials << " trials";
}

// tmpfs gives the first change after a look at the file a finer time than
// the coarse clock's (on kernels that do so): a close right after a write
// keeps its tables, and the swap still moves the stamp.
TEST(FileStamps, OnAFileSystemWithFinerTimesAClosedFileKeepsItsTables) {
  SwapTrials trials;
  swapRightAfterClose("tmpfs", trials);
  if (!trials.skipped.empty()) GTEST_SKIP() << trials.skipped;
  if (trials.kept == 0) GTEST_SKIP() << "this kernel gives tmpfs no finer times";
}

}  // namespace
}  // namespace quorix::compound
