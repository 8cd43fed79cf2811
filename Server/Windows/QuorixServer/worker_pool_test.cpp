#include "Server/Windows/QuorixServer/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace quorix::server {
namespace {

using namespace std::chrono_literals;

class CallTask final : public PoolTask {
 public:
  CallTask(std::function<void()> body, std::atomic<int>* destroyed = nullptr)
      : body_(std::move(body)), destroyed_(destroyed) {}
  ~CallTask() override {
    if (destroyed_) ++*destroyed_;
  }
  void run() override { body_(); }

 private:
  std::function<void()> body_;
  std::atomic<int>* destroyed_;
};

bool submit(WorkerPool& pool, std::function<void()> body, std::atomic<int>* destroyed = nullptr) {
  std::unique_ptr<PoolTask> task = std::make_unique<CallTask>(std::move(body), destroyed);
  return pool.submit(task);
}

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
  for (int i = 0; i < 500 && started.load() < 10; ++i) std::this_thread::sleep_for(2ms);
  EXPECT_EQ(pool.threadCount(), 10u);
  release.set_value();
  for (int i = 0; i < 500 && pool.threadCount() > 2; ++i) std::this_thread::sleep_for(5ms);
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
  for (int i = 0; i < 1000 && !pool.stopping(); ++i) std::this_thread::sleep_for(1ms);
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

}  // namespace
}  // namespace quorix::server
