#include <gtest/gtest.h>

#include <thread>

#include "Platform/processes/instance_lock.h"
#include "Platform/processes/named_mutex.h"
#include "Platform/files/paths.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::platform {
namespace {

TEST(InstanceLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  testing::TempFolder folder;
  setPathRootsForTesting({folder / "sys", folder / "data", folder / "run"});
  InstanceLock first, second;
  EXPECT_EQ(first.acquire("Quorix_Test"), InstanceLockCode::Acquired);
  EXPECT_EQ(first.path(), folder / "run/Quorix_Test.lock");
  EXPECT_EQ(second.acquire("Quorix_Test"), InstanceLockCode::HeldElsewhere);
  EXPECT_FALSE(second.held());
  InstanceLock other;
  EXPECT_EQ(other.acquire("Quorix_Other"), InstanceLockCode::Acquired);
  first.release();
  EXPECT_EQ(second.acquire("Quorix_Test"), InstanceLockCode::Acquired);
  clearPathRootsForTesting();
}

TEST(InstanceLock, FailsWhenTheRunTimeFolderCannotBeMade) {
  testing::TempFolder folder;
  std::FILE* blocker = std::fopen((folder / "run").c_str(), "w");
  ASSERT_TRUE(blocker);
  std::fclose(blocker);
  setPathRootsForTesting({folder / "sys", folder / "data", folder / "run"});
  InstanceLock lock;
  EXPECT_EQ(lock.acquire("Quorix_Test"), InstanceLockCode::Failed);
  EXPECT_EQ(lock.error(), ENOTDIR);
  clearPathRootsForTesting();
}

TEST(NamedMutex, OneMutexPerNameForTheWholeProcess) {
  std::recursive_mutex& a = namedMutex("MutexTestA");
  EXPECT_EQ(&a, &namedMutex("MutexTestA"));
  EXPECT_NE(&a, &namedMutex("MutexTestB"));
  // The holder may take it again; another thread waits.
  std::lock_guard<std::recursive_mutex> outer(a);
  std::lock_guard<std::recursive_mutex> inner(namedMutex("MutexTestA"));
  bool other = true;
  std::thread([&] { other = namedMutex("MutexTestA").try_lock(); }).join();
  EXPECT_FALSE(other);
}

}  // namespace
}  // namespace quorix::platform
