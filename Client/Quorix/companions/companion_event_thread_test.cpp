// The companion-event thread: each set of the event by the other program
// calls back once, nothing else wakes the thread, and its end takes it out
// of its wait at once and removes the event's name, however many other
// programs wait on the same event.
#include "Client/Quorix/companions/companion_event_thread.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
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
  EXPECT_EQ(thread_.systemName(), companion.systemName());
  const std::string file = "/dev/shm/sem." + companion.systemName().substr(1);
  thread_.stop();
  EXPECT_FALSE(thread_.running());
  EXPECT_EQ(calls_.load(), 3);
  EXPECT_EQ(platform::pathKind(file), platform::PathKind::Missing);
}

// The threads of this process.
std::set<std::string> threadsNow() {
  std::set<std::string> threads;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    threads.insert(task.path().filename().string());
  }
  return threads;
}

// Whether every thread of this process that is not one of `before` sleeps
// in a futex wait (where a semaphore's wait sleeps).
bool newThreadsWaitOnAFutex(const std::set<std::string>& before) {
  for (const std::string& thread : threadsNow()) {
    if (before.count(thread) != 0) continue;
    std::ifstream syscall("/proc/self/task/" + thread + "/syscall");
    long number = -1;
    if (!(syscall >> number) || number != SYS_futex) return false;
  }
  return true;
}

// Another program that opened the client's event by its name waits on it
// too, and waited first: a set of the event wakes it rather than the
// client's thread. The client's end still takes its thread out of its wait
// at once, and takes nothing from the other program's waits.
TEST_F(CompanionEventThreadTest, TheEndIsBoundedWhileAnotherProgramWaitsOnTheSameEvent) {
  const std::set<std::string> before = threadsNow();
  platform::NamedEvent other;  // as the other program holds it
  ASSERT_TRUE(other.open("QxTestCompanion").ok());
  std::atomic<bool> otherEnds{false};
  std::atomic<int> otherWoken{0};
  std::thread otherWaits([&] {
    while (!otherEnds.load()) {
      if (other.waitUntilSet().code != platform::EventCode::Set) return;
      if (!otherEnds.load()) otherWoken.fetch_add(1);
    }
  });
  const auto bothWait = [&] { return newThreadsWaitOnAFutex(before); };
  ASSERT_TRUE(quorix::testing::eventually(bothWait));
  ASSERT_TRUE(thread_.start("QxTestCompanion", [this] { calls_.fetch_add(1); }));
  ASSERT_TRUE(quorix::testing::eventually(bothWait));

  std::promise<void> stopped;
  std::future<void> stop = stopped.get_future();
  std::thread stopping([&] {
    thread_.stop();
    stopped.set_value();
  });
  const bool bounded = stop.wait_for(10s) == std::future_status::ready;
  EXPECT_TRUE(bounded) << "the end waited on a set that the other program took";
  // The other program ends its wait, and a stop still waiting gets the set
  // it waits for (a bounded number of sets either way).
  otherEnds.store(true);
  for (int set = 0; set < 20 && stop.wait_for(0s) != std::future_status::ready; ++set) {
    (void)other.set();
    (void)quorix::testing::eventually([&] { return stop.wait_for(0s) == std::future_status::ready; }, 1s);
  }
  (void)other.set();
  otherWaits.join();
  stopping.join();
  EXPECT_FALSE(thread_.running());
  EXPECT_EQ(otherWoken.load(), 0) << "the end set the event";
  EXPECT_EQ(calls_.load(), 0);
  other.close();
}

TEST_F(CompanionEventThreadTest, AnEventThatCannotBeOpenedStartsNothing) {
  EXPECT_FALSE(thread_.start("bad/name", [] {}));
  EXPECT_FALSE(thread_.running());
  thread_.stop();
}

}  // namespace
}  // namespace quorix::client
