// The threads that serve requests. A task never waits for a busy thread:
// when no worker is idle a new one starts (up to a high limit), so a slow
// request (a note relay, a stalled peer) never holds up the others. Workers
// idle for longer than the idle time end, down to a small reserve.
//
// Invariants: every task submitted is either run exactly once or, when the
// pool stops first, destroyed unrun (its destructor closes what it owns);
// stop() returns only after every worker thread has been joined.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quorix::server {

class PoolTask {
 public:
  virtual ~PoolTask() = default;
  virtual void run() = 0;
};

struct WorkerPoolLimits {
  std::size_t maxThreads = 1024;
  std::size_t reserveThreads = 4;  // idle workers that never time out
  std::chrono::milliseconds idleTime{10'000};
};

class WorkerPool {
 public:
  explicit WorkerPool(WorkerPoolLimits limits = {});
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Hands the task to an idle worker or a new one. False (the task is given
  // back in `task`) when the pool is stopping or no thread could be started
  // and none is left to run it later.
  bool submit(std::unique_ptr<PoolTask>& task);

  // Refuses new tasks, lets running tasks finish, drops queued ones and
  // joins every worker.
  void stop();

  bool stopping() const;
  std::size_t threadCount() const;
  std::size_t idleCount() const;

 private:
  void workerLoop(std::size_t id);
  bool startWorkerLocked();
  void joinRetiredLocked(std::vector<std::thread>& out);

  WorkerPoolLimits limits_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::unique_ptr<PoolTask>> queue_;
  std::map<std::size_t, std::thread> threads_;
  std::vector<std::size_t> retired_;
  std::size_t nextId_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace quorix::server
