// Tables kept between opens: a file reopened unchanged is not read again and
// behaves, byte for byte, as if it had been; a file that anyone else wrote
// meanwhile, or whose commit failed, is read again from the disk.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "Platform/compound/compound_test_support.h"
#include "Platform/compound/fault_block_file.h"
#include "Platform/compound/parsed_cache.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::compound {
namespace {

using testing::inChild;
using testing::pattern;
using testing::readWholeStream;
using testing::Snapshot;
using testing::snapshotImage;
using testing::takeSnapshot;
using testing::writeWholeStream;

// A file that outlives the storages opened on it, with a stamp that moves
// with every write and truncation, as a file system's change time does. It
// counts the reads, so a test can tell whether an open read the tables.
// Its clock reads long after the last change, unless the test holds it
// within one tick: changes then keep the stamp, as under a coarse clock,
// and the clock reads the stamp's own time.
struct FileState {
  explicit FileState(std::vector<std::uint8_t> image, std::uint64_t inode, FaultPlan plan = {})
      : bytes(std::move(image), plan), inode(inode) {}
  FaultBlockFile bytes;
  std::uint64_t inode;
  std::int64_t generation = 1;
  std::uint64_t reads = 0;
  bool sizeInStamp = true;  // false: a stamp that misses a change of size too
  bool withinOneTick = false;
  void changed() {
    if (!withinOneTick) ++generation;
  }
};

class StampedFile final : public BlockFile {
 public:
  // stamped false: the same file without a stamp, as another program that
  // keeps nothing between opens would reach it.
  StampedFile(std::shared_ptr<FileState> state, bool stamped) : state_(std::move(state)), stamped_(stamped) {}
  IoStatus readAt(std::uint64_t o, void* b, std::size_t s) override {
    ++state_->reads;
    return state_->bytes.readAt(o, b, s);
  }
  IoStatus writeAt(std::uint64_t o, const void* d, std::size_t s) override {
    state_->changed();
    return state_->bytes.writeAt(o, d, s);
  }
  IoStatus sync() override { return state_->bytes.sync(); }
  IoStatus size(std::uint64_t& out) override { return state_->bytes.size(out); }
  IoStatus truncate(std::uint64_t s) override {
    state_->changed();
    return state_->bytes.truncate(s);
  }
  bool stamp(FileStamp& out) override {
    if (!stamped_) return false;
    out.device = 77;
    out.inode = state_->inode;
    if (state_->bytes.size(out.size) != IoStatus::ok) return false;
    if (!state_->sizeInStamp) out.size = 0;
    out.modifiedNanos = state_->generation;
    out.changedNanos = state_->generation;
    return true;
  }
  bool stampClock(StampClock& out) override {
    if (!stamped_) return false;
    out.coarseNanos = state_->withinOneTick ? state_->generation : state_->generation + 3600'000'000'000;
    return true;
  }

 private:
  std::shared_ptr<FileState> state_;
  bool stamped_;
};

std::vector<std::uint8_t> emptyImage() {
  Storage root;
  std::vector<std::uint8_t> image;
  EXPECT_EQ(createInMemory(root), Result::ok);
  EXPECT_EQ(root.saveImage(image), Result::ok);
  return image;
}

Result openStamped(const std::shared_ptr<FileState>& state, Storage& root, bool transacted = false,
                   bool stamped = true) {
  FileOptions options;
  options.transacted = transacted;
  return openOn(std::make_unique<StampedFile>(state, stamped), Access::readWrite, root, options);
}

class KeptTables : public ::testing::Test {
 protected:
  void SetUp() override { detail::forgetParsedFiles(); }
  void TearDown() override { detail::forgetParsedFiles(); }
};

// One session of changes: streams on both sides of the mini stream cutoff
// added, rewritten, grown across it, renamed and destroyed, and a storage.
void session(Storage& root, const std::string& prefix, int round) {
  const std::string n = prefix + std::to_string(round);
  ASSERT_EQ(writeWholeStream(root, "C" + n, pattern(150 + 40 * static_cast<std::size_t>(round), round)), Result::ok);
  ASSERT_EQ(writeWholeStream(root, "D" + n, pattern(5000 + 700 * static_cast<std::size_t>(round), round + 100)),
            Result::ok);
  if (round >= 2) {
    ASSERT_EQ(root.destroyElement(testing::wide("C" + prefix + std::to_string(round - 2))), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "D" + prefix + std::to_string(round - 1), pattern(300, round + 200)), Result::ok);
  }
  if (round == 3) {
    ASSERT_EQ(root.renameElement(testing::wide("D" + prefix + "0"), testing::wide("Renamed" + prefix)), Result::ok);
  }
  if (round == 4) {
    Storage sub;
    ASSERT_EQ(root.createStorage(testing::wide("Sub" + prefix), CreateMode::failIfExists, sub), Result::ok);
    ASSERT_EQ(writeWholeStream(sub, "inner", pattern(4500, 9)), Result::ok);
  }
  ASSERT_EQ(root.commit(), Result::ok);
}

TEST_F(KeptTables, ReopenedUnchangedFileIsNotReadAgainAndWritesTheSameBytes) {
  const auto image = emptyImage();
  auto kept = std::make_shared<FileState>(image, 1);
  auto fresh = std::make_shared<FileState>(image, 2);
  for (const bool transacted : {false, true}) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE("round " + std::to_string(round) + (transacted ? " transacted" : " direct"));
      Storage a;
      const std::uint64_t readsBefore = kept->reads;
      ASSERT_EQ(openStamped(kept, a, transacted), Result::ok);
      // After the first open the tables come from the last close: only the
      // header is read to check that the file is the one they describe.
      if (round > 0 || transacted) {
        EXPECT_EQ(kept->reads - readsBefore, 1u);
      }
      session(a, transacted ? "t" : "d", round);
      ASSERT_EQ(a.release(), Result::ok);
      EXPECT_EQ(detail::parsedFileCount(), 1u);

      // The same changes on a copy opened without a stamp, read from its
      // bytes every time.
      Storage b;
      ASSERT_EQ(openStamped(fresh, b, transacted, false), Result::ok);
      session(b, transacted ? "t" : "d", round);
      ASSERT_EQ(b.release(), Result::ok);
      ASSERT_EQ(kept->bytes.currentImage(), fresh->bytes.currentImage());
    }
  }
  Snapshot found;
  ASSERT_EQ(snapshotImage(kept->bytes.currentImage(), found), Result::ok);
  EXPECT_EQ(found.count("Renamedd"), 1u);
  EXPECT_EQ(found.count("Subt/inner"), 1u);
}

TEST_F(KeptTables, FileWrittenByAnotherWriterIsReadAgain) {
  auto state = std::make_shared<FileState>(emptyImage(), 3);
  {
    Storage root;
    ASSERT_EQ(openStamped(state, root), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "alpha", pattern(100, 1)), Result::ok);
    ASSERT_EQ(root.release(), Result::ok);
  }
  ASSERT_EQ(detail::parsedFileCount(), 1u);
  {
    // A writer that keeps nothing renames and adds; the stamp moves.
    Storage other;
    ASSERT_EQ(openStamped(state, other, false, false), Result::ok);
    ASSERT_EQ(other.renameElement(u"alpha", u"beta"), Result::ok);
    ASSERT_EQ(writeWholeStream(other, "gamma", pattern(7000, 2)), Result::ok);
    ASSERT_EQ(other.release(), Result::ok);
  }
  Storage root;
  ASSERT_EQ(openStamped(state, root), Result::ok);
  Snapshot found;
  ASSERT_EQ(takeSnapshot(root, found), Result::ok);
  EXPECT_EQ(found.count("alpha"), 0u);
  EXPECT_EQ(found.count("beta"), 1u);
  EXPECT_EQ(found.count("gamma"), 1u);
}

// The two halves of the check each catch what the other cannot: a change
// that keeps the header (an entry rewritten in place) moves the stamp, and
// a change whose stamp does not move (a coarse clock) changes the header.
TEST_F(KeptTables, EitherAMovedStampOrAnotherHeaderMakesTheOpenReadAgain) {
  struct Case {
    const char* label;
    bool moveStamp;
    bool keepHeader;
  };
  for (const Case c : {Case{"entryRewrittenInPlace", true, true}, Case{"sameStampOtherHeader", false, false}}) {
    SCOPED_TRACE(c.label);
    auto state = std::make_shared<FileState>(emptyImage(), 4);
    state->sizeInStamp = c.moveStamp;
    {
      Storage root;
      ASSERT_EQ(openStamped(state, root), Result::ok);
      ASSERT_EQ(writeWholeStream(root, "first", pattern(100, 1)), Result::ok);
      ASSERT_EQ(root.release(), Result::ok);
    }
    std::vector<std::uint8_t> changed;
    {
      Storage other;
      ASSERT_EQ(openInMemory(state->bytes.currentImage(), Access::readWrite, other), Result::ok);
      ASSERT_EQ(other.renameElement(u"first", u"other"), Result::ok);
      ASSERT_EQ(other.saveImage(changed), Result::ok);
    }
    const std::int64_t generation = state->generation;
    // The new bytes, as another program would leave them. With the header
    // kept, the entry stays where the old tables point: only its name
    // differs.
    std::vector<std::uint8_t> image = c.keepHeader ? state->bytes.currentImage() : changed;
    if (c.keepHeader) {
      std::vector<std::uint8_t> name = {'f', 0, 'i', 0, 'r', 0, 's', 0, 't', 0};
      const auto at = std::search(image.begin(), image.end(), name.begin(), name.end());
      ASSERT_NE(at, image.end());
      const std::uint8_t replacement[] = {'o', 0, 't', 0, 'h', 0, 'e', 0, 'r', 0};
      std::copy(std::begin(replacement), std::end(replacement), at);
    }
    ASSERT_EQ(state->bytes.writeAt(0, image.data(), image.size()), IoStatus::ok);
    state->generation = c.moveStamp ? generation + 1 : generation;
    Storage root;
    ASSERT_EQ(openStamped(state, root), Result::ok);
    Snapshot found;
    ASSERT_EQ(takeSnapshot(root, found), Result::ok);
    EXPECT_EQ(found.count("first"), 0u);
    EXPECT_EQ(found.count("other"), 1u);
    ASSERT_EQ(root.release(), Result::ok);
    detail::forgetParsedFiles();
  }
}

// Under a coarse clock a file closed within the tick of its last change
// could change again and keep its stamp: another writer swaps two streams'
// names in two commits, which bring the header and the size back. Such a
// close keeps nothing, so the next open finds the streams where they now
// are; once the clock has moved on, a close keeps the tables again.
TEST_F(KeptTables, ACloseWithinTheClocksTickKeepsNothingUntilTheClockMovesOn) {
  auto state = std::make_shared<FileState>(emptyImage(), 8);
  const std::vector<std::uint8_t> first = pattern(5000, 1);
  const std::vector<std::uint8_t> second = pattern(5000, 2);
  state->withinOneTick = true;
  {
    Storage root;
    ASSERT_EQ(openStamped(state, root), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "A", first), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "B", second), Result::ok);
    ASSERT_EQ(root.release(), Result::ok);
  }
  EXPECT_EQ(detail::parsedFileCount(), 0u);
  const std::vector<std::uint8_t> closed = state->bytes.currentImage();
  {
    Storage other;
    ASSERT_EQ(openStamped(state, other, false, false), Result::ok);
    ASSERT_EQ(other.renameElement(u"A", u"T"), Result::ok);
    ASSERT_EQ(other.commit(), Result::ok);
    ASSERT_EQ(other.renameElement(u"B", u"A"), Result::ok);
    ASSERT_EQ(other.renameElement(u"T", u"B"), Result::ok);
    ASSERT_EQ(other.release(), Result::ok);
  }
  // Only the names changed: the header and the size are as they were.
  const std::vector<std::uint8_t> swapped = state->bytes.currentImage();
  ASSERT_EQ(swapped.size(), closed.size());
  ASSERT_TRUE(std::equal(closed.begin(), closed.begin() + kHeaderSize, swapped.begin()));
  ASSERT_NE(swapped, closed);

  // An open that takes kept tables reads only the header.
  const auto expectSwapped = [&](const char* when, bool fromKeptTables) {
    Storage root;
    const std::uint64_t readsBefore = state->reads;
    ASSERT_EQ(openStamped(state, root), Result::ok) << when;
    EXPECT_EQ(state->reads - readsBefore == 1, fromKeptTables) << when;
    std::vector<std::uint8_t> a;
    std::vector<std::uint8_t> b;
    ASSERT_EQ(readWholeStream(root, "A", a), Result::ok) << when;
    ASSERT_EQ(readWholeStream(root, "B", b), Result::ok) << when;
    EXPECT_TRUE(a == second && b == first) << when;
    ASSERT_EQ(root.release(), Result::ok) << when;
  };
  expectSwapped("within the tick", false);
  EXPECT_EQ(detail::parsedFileCount(), 0u);
  state->withinOneTick = false;
  expectSwapped("once the clock moved on", false);
  EXPECT_EQ(detail::parsedFileCount(), 1u);
  expectSwapped("from the kept tables", true);
}

TEST_F(KeptTables, FailedCommitOrChangesLeftUnwrittenKeepNothing) {
  std::vector<std::uint8_t> image;
  {
    Storage root;
    ASSERT_EQ(createInMemory(root), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "a", pattern(100, 1)), Result::ok);
    ASSERT_EQ(root.saveImage(image), Result::ok);
  }
  {
    FaultPlan plan;
    plan.failWriteAt = 1;
    plan.failWriteStatus = IoStatus::diskFull;
    auto state = std::make_shared<FileState>(image, 5, plan);
    Storage root;
    ASSERT_EQ(openStamped(state, root), Result::ok);
    EXPECT_EQ(writeWholeStream(root, "b", pattern(5000, 2)), Result::diskFull);
    (void)root.release();
    EXPECT_EQ(detail::parsedFileCount(), 0u);
  }
  {
    auto state = std::make_shared<FileState>(image, 6);
    Storage root;
    ASSERT_EQ(openStamped(state, root, true), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "b", pattern(5000, 2)), Result::ok);
    ASSERT_EQ(root.release(), Result::ok);  // released without a commit: dropped
    EXPECT_EQ(detail::parsedFileCount(), 0u);
    ASSERT_EQ(openStamped(state, root, true), Result::ok);
    Snapshot found;
    ASSERT_EQ(takeSnapshot(root, found), Result::ok);
    EXPECT_EQ(found.size(), 1u);
    ASSERT_EQ(writeWholeStream(root, "c", pattern(50, 3)), Result::ok);
    ASSERT_EQ(root.revert(), Result::ok);  // the file read again: its tables match it
    ASSERT_EQ(root.release(), Result::ok);
    EXPECT_EQ(detail::parsedFileCount(), 1u);
    ASSERT_EQ(openStamped(state, root, true), Result::ok);
    found.clear();
    ASSERT_EQ(takeSnapshot(root, found), Result::ok);
    EXPECT_EQ(found.size(), 1u);
    EXPECT_EQ(found.count("a"), 1u);
  }
}

// The lock is advisory: a program that ignores it may write while the file
// is open here. The tables then describe neither state and are not kept.
TEST_F(KeptTables, FileWrittenWhileOpenKeepsNothing) {
  auto state = std::make_shared<FileState>(emptyImage(), 7);
  Storage root;
  ASSERT_EQ(openStamped(state, root), Result::ok);
  ASSERT_EQ(writeWholeStream(root, "a", pattern(100, 1)), Result::ok);
  ASSERT_EQ(root.commit(), Result::ok);
  const std::uint8_t junk[4] = {1, 2, 3, 4};
  std::uint64_t size = 0;
  ASSERT_EQ(state->bytes.size(size), IoStatus::ok);
  ASSERT_EQ(state->bytes.writeAt(size, junk, sizeof junk), IoStatus::ok);
  ++state->generation;
  ASSERT_EQ(root.release(), Result::ok);
  EXPECT_EQ(detail::parsedFileCount(), 0u);
}


// Real files: another process writes the file (starting from the tables it
// inherited), or the file is replaced by another under its name.
TEST_F(KeptTables, RealFileChangedByAnotherProcessOrReplacedIsReadAgain) {
  quorix::testing::TempFolder dir;
  const std::string path = dir / "Inbox";
  {
    Storage root;
    ASSERT_EQ(createFile(path, CreateMode::failIfExists, root), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "C        1", pattern(200, 1)), Result::ok);
    ASSERT_EQ(root.release(), Result::ok);
  }
  // The file's stamp settles once the clock has moved on past its tick; a
  // close from then on keeps the tables.
  ASSERT_TRUE(quorix::testing::eventually([&] {
    Storage root;
    return openFile(path, Access::read, root) == Result::ok && root.release() == Result::ok &&
           detail::parsedFileCount() == 1u;
  }));
  ASSERT_EQ(inChild([&] {
              Storage root;
              if (const Result r = openFile(path, Access::readWrite, root); r != Result::ok) return r;
              if (const Result r = writeWholeStream(root, "C        2", pattern(300, 2)); r != Result::ok) return r;
              if (const Result r = root.destroyElement(u"C        1"); r != Result::ok) return r;
              return root.release();
            }),
            static_cast<int>(Result::ok));
  {
    Storage root;
    ASSERT_EQ(openFile(path, Access::read, root), Result::ok);
    Snapshot found;
    ASSERT_EQ(takeSnapshot(root, found), Result::ok);
    EXPECT_EQ(found.count("C        1"), 0u);
    EXPECT_EQ(found.count("C        2"), 1u);
  }
  // Replaced by a new file of the same name (another inode).
  {
    Storage root;
    ASSERT_EQ(createFile(path, CreateMode::replace, root), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "C        9", pattern(100, 9)), Result::ok);
    ASSERT_EQ(root.release(), Result::ok);
  }
  // Rewritten in place with other bytes by a program that keeps no lock.
  std::vector<std::uint8_t> other;
  {
    Storage root;
    ASSERT_EQ(createInMemory(root), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "C        5", pattern(100, 5)), Result::ok);
    ASSERT_EQ(root.saveImage(other), Result::ok);
  }
  {
    Storage root;
    ASSERT_EQ(openFile(path, Access::read, root), Result::ok);
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(readWholeStream(root, "C        9", bytes), Result::ok);
  }
  ASSERT_TRUE(dir.writeFile("Inbox", other));
  Storage root;
  ASSERT_EQ(openFile(path, Access::read, root), Result::ok);
  Snapshot found;
  ASSERT_EQ(takeSnapshot(root, found), Result::ok);
  EXPECT_EQ(found.count("C        9"), 0u);
  EXPECT_EQ(found.count("C        5"), 1u);
}

}  // namespace
}  // namespace quorix::compound
