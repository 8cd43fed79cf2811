#include "Platform/clock_change.h"

#include <gtest/gtest.h>

namespace quorix::platform {
namespace {

// The clock itself is never set by a test: this checks that the watcher
// starts quietly, calls nothing while nobody sets the clock, and stops.
TEST(ClockChangeWatcher, StartsAndStopsWithoutCallingBack) {
  ClockChangeWatcher watcher;
  int calls = 0;
  ASSERT_TRUE(watcher.start([&] { ++calls; }));
  EXPECT_TRUE(watcher.running());
  EXPECT_TRUE(watcher.start([&] { ++calls; })) << "a second start keeps the first";
  watcher.stop();
  EXPECT_FALSE(watcher.running());
  watcher.stop();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace quorix::platform
