#include "Platform/time/clock_change.h"

#include <gtest/gtest.h>
#include <poll.h>

namespace quorix::platform {
namespace {

// The clock itself is never set by a test: the watch is only shown to open,
// stay quiet while nobody sets the clock, and report no change on a wake.
TEST(ClockChangeWatch, OpensAndStaysQuietWhileTheClockIsNotSet) {
  ClockChangeWatch watch;
  EXPECT_EQ(watch.descriptor(), -1);
  EXPECT_FALSE(watch.takeChange());
  ASSERT_TRUE(watch.open()) << watch.error();
  ASSERT_GE(watch.descriptor(), 0);
  EXPECT_TRUE(watch.open());
  pollfd wait{watch.descriptor(), POLLIN, 0};
  EXPECT_EQ(::poll(&wait, 1, 50), 0);
  EXPECT_FALSE(watch.takeChange());
}

}  // namespace
}  // namespace quorix::platform
