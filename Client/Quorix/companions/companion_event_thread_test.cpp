// The companion-event thread: each set of the event by the other program
// calls back once, nothing else wakes the thread, and its end takes it out
// of its wait at once and removes the event's name.
#include "Client/Quorix/companions/companion_event_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Platform/files/file_io.h"
#include "Platform/processes/named_event.h"
#include "Platform/files/paths.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;

class CompanionEventThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::setPathRootsForTesting({folder_ / "sys", folder_ / "data", folder_ / "run"}); }
  void TearDown() override {
    thread_.stop();
    platform::clearPathRootsForTesting();
  }

  quorix::testing::TempFolder folder_{"qx_companion_event"};
  CompanionEventThread thread_;
  std::atomic<int> calls_{0};
};

TEST_F(CompanionEventThreadTest, EachSetCallsBackAndNothingElseWakesTheThread) {
  ASSERT_TRUE(thread_.start("QxTestCompanion", [this] { calls_.fetch_add(1); }));
  EXPECT_FALSE(thread_.start("QxTestCompanion", [] {}));
  platform::NamedEvent companion;  // as the companion program holds it
  ASSERT_TRUE(companion.open("QxTestCompanion").ok());
  for (int set = 1; set <= 3; ++set) {
    ASSERT_TRUE(companion.set().ok());
    ASSERT_TRUE(quorix::testing::eventually([&] { return calls_.load() == set; })) << set;
  }
  // A second of nobody setting the event: the thread stays asleep, however
  // busy the machine (a thread that looked on a timer would have woken).
  const std::uint64_t woken = thread_.wakeUps();
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(thread_.wakeUps(), woken);
  EXPECT_EQ(calls_.load(), 3);

  // The end wakes the thread without a call back, and the name goes.
  const std::string file = "/dev/shm/sem." + companion.systemName().substr(1);
  thread_.stop();
  EXPECT_FALSE(thread_.running());
  EXPECT_EQ(calls_.load(), 3);
  EXPECT_EQ(platform::pathKind(file), platform::PathKind::Missing);
}

TEST_F(CompanionEventThreadTest, AnEventThatCannotBeOpenedStartsNothing) {
  EXPECT_FALSE(thread_.start("bad/name", [] {}));
  EXPECT_FALSE(thread_.running());
  thread_.stop();
}

}  // namespace
}  // namespace quorix::client
