#include "Server/Windows/QuorixServer/requests/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <future>
#include <new>
#include <string>
#include <vector>

#include "Platform/testing/eventually.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using quorix::testing::eventually;

class CallTask final : public PoolTask {
 public:
  CallTask(std::function<void()> body, std::atomic<int>* destroyed = nullptr, std::vector<std::string>* failures = nullptr)
      : body_(std::move(body)), destroyed_(destroyed), failures_(failures) {}
  ~CallTask() override {
    if (destroyed_) ++*destroyed_;
  }
  void run() override { body_(); }
  void failed(const char* what) noexcept override {
    if (failures_) failures_->emplace_back(what);
  }

 private:
  std::function<void()> body_;
  std::atomic<int>* destroyed_;
  std::vector<std::string>* failures_;
};

bool submit(WorkerPool& pool, std::function<void()> body, std::atomic<int>* destroyed = nullptr,
            std::vector<std::string>* failures = nullptr) {
  std::unique_ptr<PoolTask> task = std::make_unique<CallTask>(std::move(body), destroyed, failures);
  return pool.submit(task);
}

// A source fed by the test, like a listener: next() hands out the bodies
// pushed, in order, and notes how many workers waited in it at once and
// whether every task ran on the thread that received it.
class FakeSource final : public TaskSource {
 public:
  void push(std::function<void()> body) {
    std::lock_guard<std::mutex> lock(mutex_);
    bodies_.push_back(std::move(body));
    changed_.notify_all();
  }

  Next next(std::unique_ptr<PoolTask>& task) override {
    std::unique_lock<std::mutex> lock(mutex_);
    ++calls_;
    maxWaiting_ = std::max(maxWaiting_, ++waiting_);
    changed_.wait(lock, [&] { return closed_ || !bodies_.empty(); });
    --waiting_;
    if (closed_) return Next::Closed;
    std::function<void()> body = std::move(bodies_.front());
    bodies_.pop_front();
    task = std::make_unique<CallTask>([this, body, receiver = std::this_thread::get_id()] {
      if (std::this_thread::get_id() != receiver) ++foreignRuns_;
      body();
    });
    return Next::Task;
  }

  void close() override {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

  void reject(std::unique_ptr<PoolTask>) override { ++rejected_; }

  int calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  int maxWaiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return maxWaiting_;
  }
  bool closed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
  }
  int foreignRuns() const { return foreignRuns_.load(); }
  int rejected() const { return rejected_.load(); }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> bodies_;
  int calls_ = 0;
  int waiting_ = 0;
  int maxWaiting_ = 0;
  bool closed_ = false;
  std::atomic<int> foreignRuns_{0};
  std::atomic<int> rejected_{0};
};

// Blocks the tasks that wait on it until release().
class Gate {
 public:
  std::function<void()> blocker(std::atomic<int>& started) {
    return [&started, released = released_] {
      ++started;
      released.wait();
    };
  }
  void release() { release_.set_value(); }

 private:
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
};

TEST(WorkerPool, RunsEveryTaskOnce) {
  WorkerPool pool;
  std::atomic<int> runs{0};
  std::promise<void> all;
  constexpr int kTasks = 500;
  for (int i = 0; i < kTasks; ++i) {
    ASSERT_TRUE(submit(pool, [&] {
      if (++runs == kTasks) all.set_value();
    }));
  }
  ASSERT_EQ(all.get_future().wait_for(10s), std::future_status::ready);
  pool.stop();
  EXPECT_EQ(runs.load(), kTasks);
}

TEST(WorkerPool, ASlowTaskNeverHoldsUpTheNext) {
  WorkerPool pool({.maxThreads = 64, .reserveThreads = 1, .idleTime = 10'000ms});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // More blocked tasks than the reserve: each still gets a thread.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(submit(pool, [released] { released.wait(); }));
  std::promise<void> quick;
  ASSERT_TRUE(submit(pool, [&] { quick.set_value(); }));
  EXPECT_EQ(quick.get_future().wait_for(5s), std::future_status::ready);
  release.set_value();
  pool.stop();
}

TEST(WorkerPool, IdleWorkersEndDownToTheReserve) {
  WorkerPool pool({.maxThreads = 64, .reserveThreads = 2, .idleTime = 30ms});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> started{0};
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(submit(pool, [&, released] {
    ++started;
    released.wait();
  }));
  eventually([&] { return started.load() >= 10; });
  EXPECT_EQ(pool.threadCount(), 10u);
  release.set_value();
  eventually([&] { return pool.threadCount() <= 2; });
  EXPECT_EQ(pool.threadCount(), 2u);
  // A new task after the shrink still runs, and finished workers are joined.
  std::promise<void> again;
  ASSERT_TRUE(submit(pool, [&] { again.set_value(); }));
  EXPECT_EQ(again.get_future().wait_for(5s), std::future_status::ready);
}

TEST(WorkerPool, StopFinishesRunningTasksDropsQueuedOnesAndRefusesNewOnes) {
  WorkerPool pool({.maxThreads = 1, .reserveThreads = 1, .idleTime = 10'000ms});
  std::promise<void> inside;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> destroyed{0};
  std::atomic<bool> finished{false};
  ASSERT_TRUE(submit(pool, [&, released] {
    inside.set_value();
    released.wait();
    finished = true;
  }, &destroyed));
  inside.get_future().wait();
  std::atomic<bool> queuedRan{false};
  ASSERT_TRUE(submit(pool, [&] { queuedRan = true; }, &destroyed));  // waits: only one thread
  std::thread stopper([&] { pool.stop(); });
  eventually([&] { return pool.stopping(); });
  ASSERT_TRUE(pool.stopping());
  release.set_value();
  stopper.join();
  EXPECT_TRUE(finished);
  EXPECT_FALSE(queuedRan);
  EXPECT_EQ(destroyed.load(), 2);
  EXPECT_EQ(pool.threadCount(), 0u);
  std::unique_ptr<PoolTask> late = std::make_unique<CallTask>([] {});
  EXPECT_FALSE(pool.submit(late));
  EXPECT_TRUE(late);  // handed back to the caller
}

// A pool whose queue is bounded takes tasks while a thread or a place in
// the queue is free, and refuses the next, handing it back.
TEST(WorkerPool, ABoundedQueueRefusesTasksOnceEveryThreadIsBusyAndItIsFull) {
  WorkerPool pool({.maxThreads = 2, .reserveThreads = 1, .idleTime = 10'000ms, .maxQueued = 3});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> started{0};
  std::atomic<int> runs{0};
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(submit(pool, [&, released] {
    ++started;
    released.wait();
    ++runs;
  }));
  ASSERT_TRUE(eventually([&] { return started.load() == 2; }));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(submit(pool, [&] { ++runs; })) << i;
  std::unique_ptr<PoolTask> refused = std::make_unique<CallTask>([&] { ++runs; });
  EXPECT_FALSE(pool.submit(refused));
  EXPECT_TRUE(refused);
  release.set_value();
  ASSERT_TRUE(eventually([&] { return runs.load() == 5; }));
  // With the threads free again, tasks are taken.
  EXPECT_TRUE(submit(pool, [&] { ++runs; }));
  ASSERT_TRUE(eventually([&] { return runs.load() == 6; }));
  pool.stop();
}

TEST(WorkerPoolSource, EachTaskRunsOnTheThreadThatReceivedIt) {
  WorkerPool pool;
  FakeSource source;
  ASSERT_TRUE(pool.attach(source));
  constexpr int kTasks = 300;
  std::atomic<int> runs{0};
  std::promise<void> all;
  for (int i = 0; i < kTasks; ++i) {
    source.push([&] {
      if (++runs == kTasks) all.set_value();
    });
  }
  ASSERT_EQ(all.get_future().wait_for(10s), std::future_status::ready);
  pool.detach(source);
  EXPECT_EQ(source.foreignRuns(), 0);
  EXPECT_EQ(source.maxWaiting(), 1);  // the default number of workers waiting in a source
  EXPECT_EQ(source.rejected(), 0);
}

// However many workers wait in the source, the one that receives a slow
// task first makes sure another goes on waiting.
class SlowSourceTasks : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SlowSourceTasks, NeverKeepTheNextTaskWaiting) {
  WorkerPool pool({.maxThreads = 64, .reserveThreads = 1, .sourceWaiters = GetParam(), .idleTime = 10'000ms});
  FakeSource source;
  ASSERT_TRUE(pool.attach(source));
  Gate gate;
  std::atomic<int> started{0};
  for (int i = 0; i < 8; ++i) source.push(gate.blocker(started));
  std::promise<void> quick;
  source.push([&] { quick.set_value(); });
  EXPECT_EQ(quick.get_future().wait_for(5s), std::future_status::ready);
  // Each slow task counts itself on a thread of its own, maybe after the
  // quick one ran: all eight get there while they hold their threads.
  EXPECT_TRUE(eventually([&] { return started.load() == 8; })) << started.load();
  EXPECT_TRUE(eventually([&] { return pool.sourceWaiterCount() >= 1; }));
  EXPECT_LE(source.maxWaiting(), static_cast<int>(GetParam()));
  gate.release();
  pool.stop();
  EXPECT_EQ(source.foreignRuns(), 0);
}

INSTANTIATE_TEST_SUITE_P(Waiters, SlowSourceTasks, ::testing::Values(1, 2, 4),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return "Waiters" + std::to_string(info.param);
                         });

TEST(WorkerPoolSource, WorkersOfABurstEndDownToTheReserve) {
  WorkerPool pool({.maxThreads = 64, .reserveThreads = 2, .sourceWaiters = 2, .idleTime = 30ms});
  FakeSource source;
  ASSERT_TRUE(pool.attach(source));
  Gate gate;
  std::atomic<int> started{0};
  for (int i = 0; i < 10; ++i) source.push(gate.blocker(started));
  ASSERT_TRUE(eventually([&] { return started.load() == 10 && pool.sourceWaiterCount() == 1; }));
  // Ten busy and one waiting: each receiver started the next waiter itself.
  EXPECT_EQ(pool.threadCount(), 11u);
  gate.release();
  EXPECT_TRUE(eventually([&] { return pool.threadCount() == 2; }));
  EXPECT_EQ(pool.sourceWaiterCount(), 2u);
  std::promise<void> again;
  source.push([&] { again.set_value(); });
  EXPECT_EQ(again.get_future().wait_for(5s), std::future_status::ready);
  pool.detach(source);
}

TEST(WorkerPoolSource, AtTheThreadLimitTheFirstWorkerToFinishWaitsInTheSourceAgain) {
  WorkerPool pool({.maxThreads = 2, .reserveThreads = 2, .sourceWaiters = 2, .idleTime = 10'000ms});
  FakeSource source;
  ASSERT_TRUE(pool.attach(source));
  Gate gate;
  std::atomic<int> started{0};
  source.push(gate.blocker(started));
  source.push(gate.blocker(started));
  ASSERT_TRUE(eventually([&] { return started.load() == 2; }));
  EXPECT_EQ(pool.threadCount(), 2u);
  EXPECT_EQ(pool.sourceWaiterCount(), 0u);
  std::promise<void> third;
  source.push([&] { third.set_value(); });
  gate.release();
  EXPECT_EQ(third.get_future().wait_for(5s), std::future_status::ready);
  EXPECT_EQ(source.rejected(), 0);
  pool.detach(source);
}

// The watcher of the source is told when every thread is busy and none
// waits in it, and again once one does; a task queued meanwhile runs before
// the freed worker waits in the source again.
TEST(WorkerPoolSource, AStarvedSourceIsToldAndQueuedTasksRunFirstOnceAWorkerIsFree) {
  WorkerPool pool({.maxThreads = 2, .reserveThreads = 2, .sourceWaiters = 1, .idleTime = 10'000ms});
  std::atomic<int> told{0};
  pool.watchSource([&] { ++told; });
  FakeSource source;
  ASSERT_TRUE(pool.attach(source));
  EXPECT_FALSE(pool.sourceStarved());
  Gate gate;
  std::atomic<int> started{0};
  source.push(gate.blocker(started));
  source.push(gate.blocker(started));
  ASSERT_TRUE(eventually([&] { return started.load() == 2 && pool.sourceStarved(); }));
  EXPECT_GE(told.load(), 1);
  std::promise<void> queued;
  ASSERT_TRUE(submit(pool, [&] { queued.set_value(); }));
  const int toldWhileStarved = told.load();
  gate.release();
  EXPECT_EQ(queued.get_future().wait_for(5s), std::future_status::ready);
  ASSERT_TRUE(eventually([&] { return !pool.sourceStarved() && pool.sourceWaiterCount() == 1; }));
  EXPECT_GT(told.load(), toldWhileStarved);
  pool.detach(source);
  pool.watchSource({});
}

TEST(WorkerPoolSource, DetachClosesTheSourceAndLeavesThePoolServing) {
  WorkerPool pool;
  FakeSource first;
  FakeSource second;
  ASSERT_TRUE(pool.attach(first));
  EXPECT_TRUE(pool.attach(first));    // again: nothing changes
  EXPECT_FALSE(pool.attach(second));  // one source at a time
  ASSERT_TRUE(eventually([&] { return pool.sourceWaiterCount() >= 1; }));
  pool.detach(first);
  EXPECT_TRUE(first.closed());
  EXPECT_EQ(pool.sourceWaiterCount(), 0u);
  const int calls = first.calls();
  std::promise<void> submitted;
  ASSERT_TRUE(submit(pool, [&] { submitted.set_value(); }));
  EXPECT_EQ(submitted.get_future().wait_for(5s), std::future_status::ready);
  EXPECT_EQ(first.calls(), calls);

  ASSERT_TRUE(pool.attach(second));
  std::promise<void> fromSecond;
  second.push([&] { fromSecond.set_value(); });
  EXPECT_EQ(fromSecond.get_future().wait_for(5s), std::future_status::ready);
  pool.detach(second);
  pool.detach(second);  // already detached: nothing
}

TEST(WorkerPoolSource, StopClosesTheSourceLetsRunningTasksFinishAndJoinsEveryWorker) {
  WorkerPool pool;
  FakeSource source;
  ASSERT_TRUE(pool.attach(source));
  Gate gate;
  std::atomic<int> started{0};
  std::atomic<bool> finished{false};
  source.push([&, body = gate.blocker(started)] {
    body();
    finished = true;
  });
  ASSERT_TRUE(eventually([&] { return started.load() == 1 && pool.sourceWaiterCount() == 1; }));
  std::thread stopper([&] { pool.stop(); });
  ASSERT_TRUE(eventually([&] { return source.closed(); }));
  gate.release();
  stopper.join();
  EXPECT_TRUE(finished);
  EXPECT_EQ(pool.threadCount(), 0u);
  EXPECT_EQ(pool.sourceWaiterCount(), 0u);
  EXPECT_FALSE(pool.attach(source));
}

TEST(WorkerPool, ATaskThatThrowsIsReportedAndTheWorkerServesOn) {
  WorkerPool pool(WorkerPoolLimits{1, 1, 2, 10'000ms});  // one thread: the same worker must go on
  std::vector<std::string> failures;
  std::atomic<int> destroyed{0};
  std::atomic<int> ran{0};
  ASSERT_TRUE(submit(pool, [] { throw std::bad_alloc(); }, &destroyed, &failures));
  ASSERT_TRUE(submit(pool, [] { throw 42; }, &destroyed, &failures));
  ASSERT_TRUE(submit(pool, [&] { ++ran; }, &destroyed));
  EXPECT_TRUE(eventually([&] { return ran.load() == 1 && destroyed.load() == 3; }, 5s));
  pool.stop();
  EXPECT_EQ(failures, (std::vector<std::string>{"std::bad_alloc", "unknown exception"}));
}

}  // namespace
}  // namespace quorix::server
