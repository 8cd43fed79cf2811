// The threads that serve requests. A task never waits for a busy thread:
// when no worker is idle a new one starts (up to a high limit), so a slow
// request (a note relay, a stalled peer) never holds up the others. Workers
// idle for longer than the idle time end, down to a small reserve.
//
// Tasks arrive two ways. submit() queues a task and wakes an idle worker for
// it. A TaskSource (a listener) is waited in by the workers themselves, a
// few at a time: the worker that receives a task from the source runs it on
// its own thread, with no hand-off and no wake-up on its way. Before it
// does, it makes sure that another worker still waits in the source, waking
// an idle one or starting one when it was the last, so a slow task never
// keeps the source from being served. A worker that finishes its task goes
// back to waiting in the source while fewer than sourceWaiters do; with
// more than one waiting, the next task usually finds a worker there already
// and no thread has to wake another for it. One waiter is the default: the
// worker woken to take over is the most recently idle, still warm, and
// woken while the task runs, which on a busy machine answers a lone client
// sooner than two waiters that the system wakes in turn.
//
// A worker is in one of these states:
//   idle       waiting on its own wake-up, on the idle stack (the most
//              recently idle on top, so the one woken is the warmest and
//              the ones at the bottom time out and end when the pool is
//              larger than it needs);
//   in source  waiting in the attached source (at most sourceWaiters);
//   running    running a task, queued or from the source.
//
// A task that throws (an allocation that fails deep in a handler) ends only
// itself: the worker catches what it throws, hands it to the task's
// failed() to be reported, destroys the task and goes on serving.
//
// A worker that comes free runs a queued task before it waits in the source
// again: at the thread limit a task is queued only when it could not start,
// and the one who queued it may be the watcher of a starved source.
//
// A source is starved while no worker waits in it and none can be started
// to: every thread is running a task. Whoever watches the source (see
// watchSource) is told each time it becomes starved and each time a worker
// waits in it again, so that something else can take its work meanwhile.
//
// Invariants: every task submitted is either run exactly once or, when the
// pool stops first, destroyed unrun (its destructor closes what it owns);
// while a source is attached and the pool is below its thread limit, a
// worker that starts a task from the source has first made sure that
// another worker waits in it or has been woken or started to; stop()
// returns only after every worker thread has been joined.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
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
  // run() threw; what says what (the exception's text). Must not throw.
  virtual void failed(const char* what) noexcept = 0;
};

// Where workers wait for tasks of their own, such as connections to accept.
class TaskSource {
 public:
  enum class Next { Task, Closed };

  virtual ~TaskSource() = default;
  // Blocks until a task is ready (Task, the task in `task`) or the source is
  // closed or broken for good (Closed). Called by several threads at once,
  // each given a task of its own.
  virtual Next next(std::unique_ptr<PoolTask>& task) = 0;
  // Makes every next() in progress, and every later one, return Closed soon.
  // Called with the pool's mutex held: it must not call into the pool.
  virtual void close() = 0;
  // The task next() yielded cannot be run: no other thread could be started
  // to go on waiting in the source. The source disposes of it.
  virtual void reject(std::unique_ptr<PoolTask> task) = 0;
};

struct WorkerPoolLimits {
  std::size_t maxThreads = 1024;
  std::size_t reserveThreads = 4;  // idle workers that never time out
  std::size_t sourceWaiters = 1;   // workers waiting in an attached source at once
  std::chrono::milliseconds idleTime{10'000};
  // Tasks that may wait for a worker once every thread is busy; submit()
  // refuses more. Without limit unless set.
  std::size_t maxQueued = SIZE_MAX;
};

class WorkerPool {
 public:
  explicit WorkerPool(WorkerPoolLimits limits = {});
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Hands the task to an idle worker or a new one. False (the task is given
  // back in `task`) when the pool is stopping, when no thread could be
  // started and none is left to run it later, or when every thread is busy
  // and maxQueued tasks already wait.
  bool submit(std::unique_ptr<PoolTask>& task);

  // From now on workers wait in the source and run what it yields. One
  // source at a time; attaching it again changes nothing. False when the
  // pool is stopping, another source is attached, or no thread could be
  // started to wait in it.
  bool attach(TaskSource& source);
  // Closes the source and returns once no worker waits in it or will call
  // it again. Tasks it yielded may still be running. Nothing when the
  // source is not attached.
  void detach(TaskSource& source);

  // Refuses new tasks, closes the attached source, lets running tasks
  // finish, drops queued ones and joins every worker.
  void stop();

  // changed is called each time the attached source becomes starved or
  // stops being so, with the pool's mutex held: it must return at once
  // and must not call into the pool. Set before the source is attached;
  // an empty function stops the calls.
  void watchSource(std::function<void()> changed);
  // True while a source is attached, no worker waits in it and every
  // thread the pool may have is running a task.
  bool sourceStarved() const;

  bool stopping() const;
  const WorkerPoolLimits& limits() const { return limits_; }
  std::size_t threadCount() const;
  // Workers waiting for work, those waiting in a source not counted.
  std::size_t idleCount() const;
  // Workers waiting in the attached source.
  std::size_t sourceWaiterCount() const;

 private:
  // The wake-up of one idle worker. Shared so that a waker may signal it
  // after letting go of the pool's mutex, even if the worker ends meanwhile.
  struct IdleWait {
    std::condition_variable wake;
    bool signalled = false;
  };

  void workerLoop(std::size_t id);
  void serveSourceLocked(std::unique_lock<std::mutex>& lock);
  void runUnlocked(std::unique_lock<std::mutex>& lock, std::unique_ptr<PoolTask> task);
  bool startWorkerLocked();
  std::shared_ptr<IdleWait> popIdleLocked();
  bool provideSourceWaiterLocked(std::shared_ptr<IdleWait>& woken);
  std::size_t liveThreadsLocked() const { return threads_.size() - retired_.size(); }
  bool sourceStarvedLocked() const;
  // Tells the watcher when sourceStarvedLocked() changed since it was last told.
  void noteStarvationLocked();
  void joinRetiredLocked(std::vector<std::thread>& out);
  void joinRetired(std::unique_lock<std::mutex>& lock);

  WorkerPoolLimits limits_;
  mutable std::mutex mutex_;
  std::condition_variable sourceLeft_;
  std::deque<std::unique_ptr<PoolTask>> queue_;
  std::vector<std::shared_ptr<IdleWait>> idle_;  // the idle stack, top at the back
  std::map<std::size_t, std::thread> threads_;
  std::vector<std::size_t> retired_;
  TaskSource* source_ = nullptr;  // attached: workers wait in it
  TaskSource* inUse_ = nullptr;   // the source workers are in, even after it was detached
  std::size_t inSource_ = 0;      // workers in next() or reject() of inUse_
  std::size_t nextId_ = 0;
  bool stopping_ = false;
  std::function<void()> starvationChanged_;
  bool starved_ = false;  // as last told
  // A worker was woken or started to wait in the source and none has yet.
  bool successorComing_ = false;
};

}  // namespace quorix::server
