#include "Server/Windows/QuorixServer/requests/worker_pool.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace quorix::server {

WorkerPool::WorkerPool(WorkerPoolLimits limits) : limits_(limits) {}

WorkerPool::~WorkerPool() { stop(); }

// False when the pool is stopping or the system refused a thread for now;
// the caller decides what becomes of the work that needed it.
bool WorkerPool::startWorkerLocked() {
  if (stopping_) return false;
  const std::size_t id = nextId_++;
  try {
    threads_.emplace(id, std::thread([this, id] { workerLoop(id); }));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

// Takes the most recently idle worker off the stack and marks it woken; the
// caller notifies it once the mutex is released. Null when none is idle.
std::shared_ptr<WorkerPool::IdleWait> WorkerPool::popIdleLocked() {
  if (idle_.empty()) return nullptr;
  std::shared_ptr<IdleWait> idle = std::move(idle_.back());
  idle_.pop_back();
  idle->signalled = true;
  return idle;
}

// Called by a worker that received a task from the source and was the last
// one waiting in it: wakes an idle worker to wait there in its place, or
// starts one. At the thread limit nobody is started and the next worker to
// finish its task takes the place. False only when a thread was needed and
// could not be started.
bool WorkerPool::provideSourceWaiterLocked(std::shared_ptr<IdleWait>& woken) {
  woken = popIdleLocked();
  if (woken) {
    successorComing_ = true;
    return true;
  }
  if (liveThreadsLocked() >= limits_.maxThreads) return true;
  if (!startWorkerLocked()) return false;
  successorComing_ = true;
  return true;
}

void WorkerPool::joinRetiredLocked(std::vector<std::thread>& out) {
  for (std::size_t id : retired_) {
    auto found = threads_.find(id);
    if (found == threads_.end()) continue;
    out.push_back(std::move(found->second));
    threads_.erase(found);
  }
  retired_.clear();
}

// Joins the workers that ended for idleness, letting go of the mutex for the
// joins. Entered and left with the mutex held.
void WorkerPool::joinRetired(std::unique_lock<std::mutex>& lock) {
  if (retired_.empty()) return;
  std::vector<std::thread> finished;
  joinRetiredLocked(finished);
  lock.unlock();
  for (std::thread& thread : finished) thread.join();
  lock.lock();
}

bool WorkerPool::submit(std::unique_ptr<PoolTask>& task) {
  std::vector<std::thread> finished;
  std::shared_ptr<IdleWait> woken;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    joinRetiredLocked(finished);
    if (stopping_) return false;
    if (idle_.empty() && liveThreadsLocked() >= limits_.maxThreads && queue_.size() >= limits_.maxQueued) return false;
    queue_.push_back(std::move(task));
    // Each queued task needs an idle worker of its own; start one otherwise.
    woken = popIdleLocked();
    if (!woken && liveThreadsLocked() < limits_.maxThreads && !startWorkerLocked() && liveThreadsLocked() == 0) {
      task = std::move(queue_.back());
      queue_.pop_back();
      return false;
    }
  }
  if (woken) woken->wake.notify_one();
  for (std::thread& thread : finished) thread.join();
  return true;
}

bool WorkerPool::sourceStarvedLocked() const {
  return source_ != nullptr && !stopping_ && inSource_ == 0 && !successorComing_ && idle_.empty() &&
         liveThreadsLocked() >= limits_.maxThreads;
}

void WorkerPool::noteStarvationLocked() {
  const bool starved = sourceStarvedLocked();
  if (starved == starved_) return;
  starved_ = starved;
  if (starvationChanged_) starvationChanged_();
}

void WorkerPool::watchSource(std::function<void()> changed) {
  std::lock_guard<std::mutex> lock(mutex_);
  starvationChanged_ = std::move(changed);
}

bool WorkerPool::sourceStarved() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sourceStarvedLocked();
}

bool WorkerPool::attach(TaskSource& source) {
  std::shared_ptr<IdleWait> woken;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (source_ == &source) return true;
    if (stopping_ || source_ || inSource_ > 0) return false;
    source_ = &source;
    inUse_ = &source;
    woken = popIdleLocked();
    if (!woken && !startWorkerLocked() && liveThreadsLocked() == 0) {
      source_ = nullptr;
      return false;
    }
  }
  if (woken) woken->wake.notify_one();
  return true;
}

void WorkerPool::detach(TaskSource& source) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (source_ != &source && inUse_ != &source) return;
  if (source_ == &source) source_ = nullptr;  // nobody starts waiting in it again
  noteStarvationLocked();
  source.close();
  sourceLeft_.wait(lock, [&] { return inSource_ == 0; });
  inUse_ = nullptr;
}

// One wait in the source, and the task it yields run on this thread.
// Entered and left with the mutex held.
void WorkerPool::serveSourceLocked(std::unique_lock<std::mutex>& lock) {
  TaskSource* source = source_;
  ++inSource_;
  successorComing_ = false;  // whoever came first took its place
  noteStarvationLocked();
  lock.unlock();
  std::unique_ptr<PoolTask> task;
  const TaskSource::Next next = source->next(task);
  lock.lock();
  if (next == TaskSource::Next::Closed || !task) {
    if (source_ == source) source_ = nullptr;  // closed for good
    if (--inSource_ == 0) sourceLeft_.notify_all();
    noteStarvationLocked();
    return;
  }
  std::shared_ptr<IdleWait> successor;
  if (inSource_ == 1 && source_ == source && !stopping_ && !provideSourceWaiterLocked(successor)) {
    // Nobody could take over the waiting: the task is given up so that the
    // source goes on being served. This worker still counts as in the
    // source meanwhile, so the source cannot be detached and destroyed
    // under reject().
    lock.unlock();
    source->reject(std::move(task));
    lock.lock();
    if (--inSource_ == 0) sourceLeft_.notify_all();
    noteStarvationLocked();
    return;
  }
  if (--inSource_ == 0) sourceLeft_.notify_all();
  noteStarvationLocked();
  lock.unlock();
  if (successor) successor->wake.notify_one();
  runUnlocked(lock, std::move(task));
}

// Runs the task, then joins the workers that retired meanwhile. Entered
// without the mutex, left with it held. What the task throws is reported
// through the task and goes no further.
void WorkerPool::runUnlocked(std::unique_lock<std::mutex>& lock, std::unique_ptr<PoolTask> task) {
  try {
    task->run();
  } catch (const std::exception& error) {
    task->failed(error.what());
  } catch (...) {
    task->failed("unknown exception");
  }
  task.reset();  // closes what the task owned before the worker looks for more
  lock.lock();
  joinRetired(lock);
}

void WorkerPool::workerLoop(std::size_t id) {
  const std::shared_ptr<IdleWait> self = std::make_shared<IdleWait>();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stopping_) return;
    // A worker was sent to wait in the source in the place of one that took
    // a task from it: the first to come goes there.
    if (successorComing_ && source_ && inSource_ == 0) {
      serveSourceLocked(lock);
      continue;
    }
    // Then queued tasks: they were taken in already, while the pool was at
    // its limit and none could start (whoever watches a starved source
    // takes its new work meanwhile). Then a source nobody waits in: it is
    // where new work arrives.
    if (!queue_.empty()) {
      std::unique_ptr<PoolTask> task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      runUnlocked(lock, std::move(task));
      continue;
    }
    if (source_ && inSource_ < limits_.sourceWaiters) {
      serveSourceLocked(lock);
      continue;
    }
    self->signalled = false;
    idle_.push_back(self);
    if (self->wake.wait_for(lock, limits_.idleTime, [&] { return self->signalled || stopping_; })) continue;
    // Idle for the whole idle time and still on the stack.
    idle_.erase(std::find(idle_.begin(), idle_.end(), self));
    if (liveThreadsLocked() > limits_.reserveThreads) {
      retired_.push_back(id);  // joined by another worker, the next submit or stop
      return;
    }
  }
}

void WorkerPool::stop() {
  std::vector<std::shared_ptr<IdleWait>> idle;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    noteStarvationLocked();
    idle.swap(idle_);
    // Closed under the mutex: while it is held, a source that is attached or
    // waited in cannot finish detaching, so it is still alive.
    if (source_) source_->close();
    if (inSource_ > 0 && inUse_ != source_) inUse_->close();
    source_ = nullptr;
  }
  for (const std::shared_ptr<IdleWait>& worker : idle) worker->wake.notify_one();
  // Workers finish the task in hand, then see stopping_ and end; whatever
  // is still queued is dropped once they are gone.
  std::map<std::size_t, std::thread> threads;
  std::deque<std::unique_ptr<PoolTask>> dropped;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      threads.merge(threads_);
      retired_.clear();
      if (threads.empty()) {
        dropped.swap(queue_);
        break;
      }
    }
    for (auto& entry : threads) entry.second.join();
    threads.clear();
  }
}

bool WorkerPool::stopping() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopping_;
}

std::size_t WorkerPool::threadCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return liveThreadsLocked();
}

std::size_t WorkerPool::idleCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return idle_.size();
}

std::size_t WorkerPool::sourceWaiterCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inSource_;
}

}  // namespace quorix::server
