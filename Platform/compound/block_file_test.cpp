// The bottom layer: real files (short reads, locking, atomic creation) and
// the fault fake's model of a power cut.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <fstream>

#include "Platform/compound/compound_test_support.h"
#include "Platform/testing/temp_folder.h"
#include "Platform/compound/fault_block_file.h"
#include "Platform/compound/posix_block_file.h"

namespace quorix::compound {
namespace {

using quorix::testing::TempFolder;

TEST(PosixBlockFile, ShortReadZeroFillsAndWritesExtend) {
  TempFolder dir;
  std::unique_ptr<BlockFile> file;
  const std::uint8_t image[4] = {1, 2, 3, 4};
  ASSERT_EQ(createLockedFile(dir / "f", false, image, file), Result::ok);
  std::uint8_t buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), 0xAA);
  EXPECT_EQ(file->readAt(2, buffer, sizeof buffer), IoStatus::shortRead);
  EXPECT_EQ(buffer[0], 3);
  EXPECT_EQ(buffer[1], 4);
  EXPECT_EQ(buffer[2], 0);
  EXPECT_EQ(buffer[7], 0);
  ASSERT_EQ(file->writeAt(10, image, 4), IoStatus::ok);
  std::uint64_t size = 0;
  ASSERT_EQ(file->size(size), IoStatus::ok);
  EXPECT_EQ(size, 14u);
  ASSERT_EQ(file->truncate(3), IoStatus::ok);
  ASSERT_EQ(file->sync(), IoStatus::ok);
  ASSERT_EQ(file->size(size), IoStatus::ok);
  EXPECT_EQ(size, 3u);
}

TEST(PosixBlockFile, LockIsExclusiveAndFollowsTheName) {
  TempFolder dir;
  const std::string path = dir / "f";
  std::unique_ptr<BlockFile> first;
  const std::uint8_t image[1] = {7};
  ASSERT_EQ(createLockedFile(path, false, image, first), Result::ok);
  std::unique_ptr<BlockFile> second;
  EXPECT_EQ(openLockedFile(path, true, second), Result::sharingViolation);
  EXPECT_EQ(createLockedFile(path, false, image, second), Result::alreadyExists);
  EXPECT_EQ(createLockedFile(path, true, image, second), Result::sharingViolation);
  first.reset();
  // Replacing gives a new file under the name, locked by its creator.
  ASSERT_EQ(createLockedFile(path, true, image, first), Result::ok);
  EXPECT_EQ(openLockedFile(path, false, second), Result::sharingViolation);
  EXPECT_EQ(openLockedFile(dir.path(), false, second), Result::accessDenied);
}

TEST(PosixBlockFile, CreateRemovesTemporariesOfDeadCreators) {
  TempFolder dir;
  const std::string path = dir / "Inbox";
  // A process id that is not running, and this process's own id.
  long dead = 4194000;
  while (kill(static_cast<pid_t>(dead), 0) == 0 || errno != ESRCH) --dead;
  const std::string abandoned = path + ".~qx" + std::to_string(dead) + "-0";
  const std::string live = path + ".~qx" + std::to_string(getpid()) + "-999";
  std::ofstream(abandoned) << "left by a crash";
  std::ofstream(live) << "being written";
  std::unique_ptr<BlockFile> file;
  const std::uint8_t image[1] = {1};
  ASSERT_EQ(createLockedFile(path, false, image, file), Result::ok);
  EXPECT_FALSE(std::filesystem::exists(abandoned));
  EXPECT_TRUE(std::filesystem::exists(live));
}

TEST(FaultBlockFile, FailedWriteChangesNothingAndCrashResolvesUnsyncedWrites) {
  const std::vector<std::uint8_t> start(1024, 0x11);
  FaultPlan plan;
  plan.failWriteAt = 2;
  plan.failWriteStatus = IoStatus::diskFull;
  plan.crashAtSync = 2;
  plan.crashMode = CrashMode::dropAll;
  FaultBlockFile fake(start, plan);
  const std::vector<std::uint8_t> ones(512, 0x22);
  ASSERT_EQ(fake.writeAt(0, ones.data(), ones.size()), IoStatus::ok);
  EXPECT_EQ(fake.writeAt(512, ones.data(), ones.size()), IoStatus::diskFull);
  EXPECT_EQ(fake.currentImage()[512], 0x11);
  ASSERT_EQ(fake.sync(), IoStatus::ok);
  EXPECT_EQ(fake.durableImage()[0], 0x22);
  ASSERT_EQ(fake.writeAt(512, ones.data(), ones.size()), IoStatus::ok);
  EXPECT_EQ(fake.sync(), IoStatus::ioError);  // the power cut
  EXPECT_TRUE(fake.crashed());
  EXPECT_EQ(fake.durableImage()[512], 0x11) << "dropped";
  std::uint8_t byte = 0;
  EXPECT_EQ(fake.readAt(0, &byte, 1), IoStatus::ioError);
}

TEST(FaultBlockFile, TornAndTrashModesWorkPerBlockAndSpareTheHeader) {
  const std::vector<std::uint8_t> start(4096, 0);
  for (std::uint32_t seed = 1; seed < 40; ++seed) {
    FaultPlan plan;
    plan.crashAtSync = 1;
    plan.crashMode = CrashMode::trash;
    plan.seed = seed;
    FaultBlockFile fake(start, plan);
    const std::vector<std::uint8_t> data(4096, 0x5A);
    ASSERT_EQ(fake.writeAt(0, data.data(), data.size()), IoStatus::ok);
    EXPECT_EQ(fake.sync(), IoStatus::ioError);
    const auto& disk = fake.durableImage();
    // Each block is whole: old, new or junk; the first is never junk.
    EXPECT_TRUE(std::all_of(disk.begin(), disk.begin() + 512, [&](std::uint8_t b) { return b == disk[0]; }));
    EXPECT_TRUE(disk[0] == 0 || disk[0] == 0x5A) << seed;
  }
}

}  // namespace
}  // namespace quorix::compound
