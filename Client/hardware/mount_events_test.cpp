#include <gtest/gtest.h>

#include <string>

#include "mount_events.h"
#include "Platform/testing/own_file_system.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::hardware {
namespace {

// The real mount table of a thread's own mount namespace: the count stays
// while nothing is mounted and moves on once for each mount and unmount,
// however often it is asked in between.
TEST(MountTableWatch, MovesOnAtEachMountAndOnlyThen) {
  const quorix::testing::TempFolder folder("qx_mount_watch");
  std::string mounted;
  std::string unmounted;
  std::optional<std::uint64_t> counts[7];
  const std::string why = quorix::testing::runWithOwnFileSystem(folder.path() + "/own", [&] {
    MountTableWatch watch("/proc/thread-self/mounts");
    counts[0] = watch.generation();
    counts[1] = watch.generation();
    mounted = quorix::testing::mountFileSystem(folder.path() + "/own/inner");
    counts[2] = watch.generation();
    counts[3] = watch.generation();
    counts[4] = watch.generation();
    unmounted = quorix::testing::unmountFileSystem(folder.path() + "/own/inner");
    counts[5] = watch.generation();
    counts[6] = watch.generation();
  });
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(mounted, "");
  ASSERT_EQ(unmounted, "");
  const std::optional<std::uint64_t> expected[7] = {0, 0, 1, 1, 1, 2, 2};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(counts[i], expected[i]) << "question " << i;
}

TEST(MountTableWatch, AMissingTableIsNotWatched) {
  MountTableWatch watch("/nonexistent/mounts");
  EXPECT_EQ(watch.generation(), std::nullopt);
  EXPECT_EQ(watch.generation(), std::nullopt);
}

}  // namespace
}  // namespace quorix::hardware
