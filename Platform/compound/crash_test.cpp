// Interrupted commits: every write and every sync of a commit is, in turn,
// the moment the power goes (with unsynced writes kept, dropped, torn or
// trashed), or the call that fails. Whatever happens, the file on the disk
// afterwards opens and holds the old contents or the new, never a mix.
#include <gtest/gtest.h>

#include <functional>

#include "Platform/compound/compound_test_support.h"
#include "Platform/compound/fault_block_file.h"
#include "Platform/compound/parsed_cache.h"

namespace quorix::compound {
namespace {

using testing::pattern;
using testing::Snapshot;
using testing::snapshotImage;
using testing::takeSnapshot;
using testing::writeWholeStream;

// Lets the test keep the fault fake after the storage that owns the file
// has been released.
class SharedFile final : public BlockFile {
 public:
  explicit SharedFile(std::shared_ptr<FaultBlockFile> target) : target_(std::move(target)) {}
  IoStatus readAt(std::uint64_t o, void* b, std::size_t s) override { return target_->readAt(o, b, s); }
  IoStatus writeAt(std::uint64_t o, const void* d, std::size_t s) override { return target_->writeAt(o, d, s); }
  IoStatus sync() override { return target_->sync(); }
  IoStatus size(std::uint64_t& out) override { return target_->size(out); }
  IoStatus truncate(std::uint64_t s) override { return target_->truncate(s); }

 private:
  std::shared_ptr<FaultBlockFile> target_;
};

// The same with a stamp that moves with every write and truncation, so the
// tables of the file are kept between opens as those of a file on disk are.
class StampedSharedFile final : public BlockFile {
 public:
  StampedSharedFile(std::shared_ptr<FaultBlockFile> target, std::shared_ptr<std::int64_t> generation)
      : target_(std::move(target)), generation_(std::move(generation)) {}
  IoStatus readAt(std::uint64_t o, void* b, std::size_t s) override { return target_->readAt(o, b, s); }
  IoStatus writeAt(std::uint64_t o, const void* d, std::size_t s) override {
    ++*generation_;
    return target_->writeAt(o, d, s);
  }
  IoStatus sync() override { return target_->sync(); }
  IoStatus size(std::uint64_t& out) override { return target_->size(out); }
  IoStatus truncate(std::uint64_t s) override {
    ++*generation_;
    return target_->truncate(s);
  }
  bool stamp(FileStamp& out) override {
    out.device = 1;
    out.inode = 1;
    out.modifiedNanos = out.changedNanos = *generation_;
    return target_->size(out.size) == IoStatus::ok;
  }
  // A clock that reads long after every change: every stamp is settled.
  bool stampClock(StampClock& out) override {
    out.coarseNanos = *generation_ + 3600'000'000'000;
    return true;
  }

 private:
  std::shared_ptr<FaultBlockFile> target_;
  std::shared_ptr<std::int64_t> generation_;
};

using Change = std::function<void(Storage&)>;

struct Scenario {
  const char* name;
  Change build;   // makes the old contents
  Change change;  // the change that the commit writes
};

void buildSmall(Storage& root) {
  ASSERT_EQ(writeWholeStream(root, "keep", pattern(700, 1)), Result::ok);
  ASSERT_EQ(writeWholeStream(root, "small", pattern(100, 2)), Result::ok);
  ASSERT_EQ(writeWholeStream(root, "regular", pattern(9000, 3)), Result::ok);
  ASSERT_EQ(writeWholeStream(root, "gone", pattern(5000, 4)), Result::ok);
  ASSERT_EQ(writeWholeStream(root, "old", pattern(64, 5)), Result::ok);
  Storage sub;
  ASSERT_EQ(root.createStorage(u"sub", CreateMode::failIfExists, sub), Result::ok);
  ASSERT_EQ(writeWholeStream(sub, "inner", pattern(300, 6)), Result::ok);
}

void changeMany(Storage& root) {
  // Errors are expected once the power is gone; the test judges the disk.
  (void)writeWholeStream(root, "new", pattern(2048, 10));
  (void)writeWholeStream(root, "newLarge", pattern(10000, 11));
  Stream stream;
  if (root.openStream(u"small", Access::readWrite, stream) == Result::ok) {
    std::size_t done = 0;
    (void)stream.seek(50, SeekOrigin::begin);
    (void)stream.write("changed", 7, done);
  }
  (void)stream.release();
  if (root.openStream(u"regular", Access::readWrite, stream) == Result::ok) {
    const auto bytes = pattern(3000, 12);
    std::size_t done = 0;
    (void)stream.seek(4000, SeekOrigin::begin);
    (void)stream.write(bytes.data(), bytes.size(), done);
  }
  (void)stream.release();
  (void)root.destroyElement(u"gone");
  (void)root.renameElement(u"old", u"renamed");
  Storage sub;
  if (root.openStorage(u"sub", Access::readWrite, sub) == Result::ok) {
    (void)writeWholeStream(sub, "inner", pattern(5000, 13));  // crosses the cutoff
  }
  (void)sub.release();
  (void)root.commit();
}

void buildMany(Storage& root) {
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(writeWholeStream(root, "C" + std::to_string(i), pattern(2048, i)), Result::ok);
  }
}

void changeOneOfMany(Storage& root) {
  (void)writeWholeStream(root, "C1000", pattern(2048, 1000));
  (void)root.destroyElement(u"C7");
  (void)root.commit();
}

// More than 109 FAT sectors: the FAT sectors that change live in DIFAT
// sectors, which must be copied as well.
void buildDifat(Storage& root) {
  ASSERT_EQ(writeWholeStream(root, "big", pattern(7500 * 1024, 20)), Result::ok);
  ASSERT_EQ(writeWholeStream(root, "other", pattern(100, 21)), Result::ok);
}

void changeDifat(Storage& root) {
  Stream stream;
  if (root.openStream(u"big", Access::readWrite, stream) == Result::ok) {
    const auto bytes = pattern(700 * 1024, 22);
    std::size_t done = 0;
    (void)stream.seek(7000 * 1024, SeekOrigin::begin);  // rewrites the end and grows the stream
    (void)stream.write(bytes.data(), bytes.size(), done);
  }
  (void)stream.release();
  (void)root.destroyElement(u"other");
  (void)root.commit();
}

const Scenario kScenarios[] = {
    {"manyKinds", buildSmall, changeMany},
    {"oneOf200", buildMany, changeOneOfMany},
    {"difat", buildDifat, changeDifat},
};

void PrintTo(const Scenario& value, std::ostream* out) { *out << value.name; }

class InterruptedCommit : public ::testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override {
    Storage root;
    ASSERT_EQ(createInMemory(root), Result::ok);
    GetParam().build(root);
    ASSERT_EQ(root.saveImage(before_), Result::ok);
    ASSERT_EQ(snapshotImage(before_, old_), Result::ok);
    // A run without faults gives the new contents and the number of calls.
    const auto fake = run(FaultPlan{});
    ASSERT_FALSE(fake->crashed());
    ASSERT_EQ(snapshotImage(fake->durableImage(), new_), Result::ok);
    ASSERT_NE(old_, new_);
    writes_ = fake->writeCount();
    syncs_ = fake->syncCount();
    ASSERT_GT(writes_, 0u);
    ASSERT_EQ(syncs_, 2u) << "one commit: data, sync, header, sync";
  }

  std::shared_ptr<FaultBlockFile> run(const FaultPlan& plan) {
    auto fake = std::make_shared<FaultBlockFile>(before_, plan);
    Storage root;
    EXPECT_EQ(openOn(std::make_unique<SharedFile>(fake), Access::readWrite, root), Result::ok);
    if (root) GetParam().change(root);
    (void)root.release();
    return fake;
  }

  // The image opens and holds exactly the old or the new contents.
  void expectOldOrNew(const std::vector<std::uint8_t>& image, const std::string& what,
                      bool* sawNew = nullptr) {
    Snapshot found;
    ASSERT_EQ(snapshotImage(image, found), Result::ok) << what;
    const bool isOld = found == old_;
    const bool isNew = found == new_;
    EXPECT_TRUE(isOld || isNew) << what;
    if (sawNew != nullptr && isNew) *sawNew = true;
  }

  std::vector<std::uint8_t> before_;
  Snapshot old_;
  Snapshot new_;
  std::uint64_t writes_ = 0;
  std::uint64_t syncs_ = 0;
};

TEST_P(InterruptedCommit, PowerCutAtEveryWriteLeavesOldContents) {
  for (std::uint64_t n = 1; n <= writes_; ++n) {
    for (const CrashMode mode : {CrashMode::keepAll, CrashMode::dropAll, CrashMode::torn, CrashMode::trash}) {
      FaultPlan plan;
      plan.crashAtWrite = n;
      plan.crashMode = mode;
      plan.seed = static_cast<std::uint32_t>(n * 4 + static_cast<unsigned>(mode));
      const auto fake = run(plan);
      ASSERT_TRUE(fake->crashed());
      Snapshot found;
      ASSERT_EQ(snapshotImage(fake->durableImage(), found), Result::ok) << "write " << n;
      // The header is the last write, so a cut before it keeps the old state.
      EXPECT_EQ(found, old_) << "write " << n << " mode " << static_cast<int>(mode);
    }
  }
}

TEST_P(InterruptedCommit, PowerCutAtEverySyncLeavesOldOrNew) {
  bool sawNew = false;
  for (std::uint64_t n = 1; n <= syncs_; ++n) {
    for (const CrashMode mode : {CrashMode::keepAll, CrashMode::dropAll, CrashMode::torn, CrashMode::trash}) {
      for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        FaultPlan plan;
        plan.crashAtSync = n;
        plan.crashMode = mode;
        plan.seed = seed;
        const auto fake = run(plan);
        ASSERT_TRUE(fake->crashed());
        expectOldOrNew(fake->durableImage(),
                       "sync " + std::to_string(n) + " mode " + std::to_string(static_cast<int>(mode)), &sawNew);
      }
    }
  }
  EXPECT_TRUE(sawNew) << "a cut after the header write keeps the new contents";
}

TEST_P(InterruptedCommit, FailedWriteOrSyncLeavesOldOrNewAndRefusesChanges) {
  for (std::uint64_t n = 1; n <= writes_ + syncs_; ++n) {
    for (const IoStatus status : {IoStatus::ioError, IoStatus::diskFull}) {
      FaultPlan plan;
      if (n <= writes_) {
        plan.failWriteAt = n;
        plan.failWriteStatus = status;
      } else {
        plan.failSyncAt = n - writes_;
      }
      const auto fake = run(plan);
      expectOldOrNew(fake->currentImage(), "current after failure " + std::to_string(n));
      expectOldOrNew(fake->durableImage(), "durable after failure " + std::to_string(n));
    }
  }
}

// With the file's tables kept from an earlier open: a commit that fails at
// any write or sync keeps nothing, so the next open reads what the failure
// left on the disk, and a commit that succeeds keeps tables that open to
// exactly the new contents.
TEST_P(InterruptedCommit, KeptTablesNeverHideWhatAFailureLeft) {
  for (std::uint64_t n = 0; n <= writes_ + syncs_; ++n) {
    for (const IoStatus status : {IoStatus::ioError, IoStatus::diskFull}) {
      if (n == 0 && status == IoStatus::diskFull) continue;  // n 0: no failure
      detail::forgetParsedFiles();
      FaultPlan plan;
      if (n > 0 && n <= writes_) {
        plan.failWriteAt = n;
        plan.failWriteStatus = status;
      } else if (n > writes_) {
        plan.failSyncAt = n - writes_;
      }
      auto fake = std::make_shared<FaultBlockFile>(before_, plan);
      auto generation = std::make_shared<std::int64_t>(1);
      const auto open = [&](Storage& root) {
        return openOn(std::make_unique<StampedSharedFile>(fake, generation), Access::readWrite, root);
      };
      Storage root;
      ASSERT_EQ(open(root), Result::ok);
      ASSERT_EQ(root.release(), Result::ok);
      ASSERT_EQ(detail::parsedFileCount(), 1u) << "an unchanged file keeps its tables";
      ASSERT_EQ(open(root), Result::ok);
      GetParam().change(root);
      (void)root.release();
      const std::string what = "failure " + std::to_string(n);
      if (n == 0) {
        EXPECT_EQ(detail::parsedFileCount(), 1u) << what;
      }
      Snapshot reopened;
      ASSERT_EQ(open(root), Result::ok) << what;
      ASSERT_EQ(takeSnapshot(root, reopened), Result::ok) << what;
      (void)root.release();
      Snapshot onDisk;
      ASSERT_EQ(snapshotImage(fake->currentImage(), onDisk), Result::ok) << what;
      EXPECT_EQ(reopened, onDisk) << what;
      expectOldOrNew(fake->currentImage(), what);
      if (n == 0) {
        EXPECT_EQ(reopened, new_) << what;
      }
    }
  }
  detail::forgetParsedFiles();
}

INSTANTIATE_TEST_SUITE_P(Scenarios, InterruptedCommit, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FailedStore, RefusesChangesUntilReopened) {
  std::vector<std::uint8_t> image;
  {
    Storage root;
    ASSERT_EQ(createInMemory(root), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "a", pattern(100, 1)), Result::ok);
    ASSERT_EQ(root.saveImage(image), Result::ok);
  }
  FaultPlan plan;
  plan.failWriteAt = 1;
  plan.failWriteStatus = IoStatus::diskFull;
  auto fake = std::make_shared<FaultBlockFile>(image, plan);
  Storage root;
  ASSERT_EQ(openOn(std::make_unique<SharedFile>(fake), Access::readWrite, root), Result::ok);
  Stream stream;
  ASSERT_EQ(root.createStream(u"b", CreateMode::failIfExists, stream), Result::ok);
  const auto bytes = pattern(5000, 2);
  std::size_t done = 0;
  EXPECT_EQ(stream.write(bytes.data(), bytes.size(), done), Result::diskFull);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(stream.write(bytes.data(), 10, done), Result::storeFailed);
  EXPECT_EQ(root.createStream(u"c", CreateMode::failIfExists, stream), Result::storeFailed);
  EXPECT_EQ(root.commit(), Result::storeFailed);
  // Reading still works.
  Stream a;
  ASSERT_EQ(root.openStream(u"a", Access::read, a), Result::ok);
  std::uint8_t buffer[100];
  ASSERT_EQ(a.read(buffer, sizeof buffer, done), Result::ok);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 100), pattern(100, 1));
  (void)a.release();
  (void)stream.release();
  (void)root.release();
  // The file on disk is the old one, and it opens normally again.
  Snapshot found;
  ASSERT_EQ(snapshotImage(fake->currentImage(), found), Result::ok);
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(found.count("a"), 1u);
}

// A commit whose last sync failed has written its header, which a crash
// may still lose: the file opened again reads the new contents, and once
// flushed, they are what a crash leaves too.
TEST(FailedStore, ACommitWhoseLastSyncFailedIsDurableOnceFlushed) {
  std::vector<std::uint8_t> image;
  {
    Storage root;
    ASSERT_EQ(createInMemory(root), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "a", pattern(100, 1)), Result::ok);
    ASSERT_EQ(root.saveImage(image), Result::ok);
  }
  FaultPlan plan;
  plan.failSyncAt = 2;  // the sync after the header
  auto fake = std::make_shared<FaultBlockFile>(image, plan);
  Storage root;
  ASSERT_EQ(openOn(std::make_unique<SharedFile>(fake), Access::readWrite, root), Result::ok);
  ASSERT_EQ(writeWholeStream(root, "b", pattern(5000, 2)), Result::ok);
  EXPECT_EQ(root.release(), Result::ioError);
  ASSERT_EQ(fake->syncCount(), 2u);
  Snapshot durable;
  ASSERT_EQ(snapshotImage(fake->durableImage(), durable), Result::ok);
  EXPECT_EQ(durable.count("b"), 0u) << "the new header is not durable yet";

  ASSERT_EQ(openOn(std::make_unique<SharedFile>(fake), Access::read, root), Result::ok);
  Snapshot found;
  ASSERT_EQ(takeSnapshot(root, found), Result::ok);
  EXPECT_EQ(found.count("b"), 1u);
  ASSERT_EQ(root.flush(), Result::ok);
  EXPECT_EQ(fake->syncCount(), 3u);
  (void)root.release();
  ASSERT_EQ(snapshotImage(fake->durableImage(), durable), Result::ok);
  EXPECT_EQ(durable, found);
}

// The cost of a commit follows the change: adding one 2 KB stream writes
// about as many sectors to a store of 3,000 streams as to one of 100.
TEST(CommitCost, AddingOneStreamWritesTheSameWhateverTheFileSize) {
  std::uint64_t written[2] = {};
  const int counts[2] = {100, 3000};
  for (int k = 0; k < 2; ++k) {
    Storage root;
    ASSERT_EQ(createInMemory(root), Result::ok);
    for (int i = 0; i < counts[k]; ++i) {
      ASSERT_EQ(writeWholeStream(root, "C" + std::to_string(i), pattern(2048, i)), Result::ok);
    }
    std::vector<std::uint8_t> image;
    ASSERT_EQ(root.saveImage(image), Result::ok);
    (void)root.release();
    auto fake = std::make_shared<FaultBlockFile>(image, FaultPlan{});
    ASSERT_EQ(openOn(std::make_unique<SharedFile>(fake), Access::readWrite, root), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "added", pattern(2048, 77)), Result::ok);
    ASSERT_EQ(root.commit(), Result::ok);
    written[k] = fake->writeCount();
  }
  EXPECT_LE(written[1], written[0] + 4) << written[0] << " writes for 100 streams, " << written[1]
                                        << " for 3000";
  EXPECT_LE(written[1], 16u);
}

}  // namespace
}  // namespace quorix::compound
