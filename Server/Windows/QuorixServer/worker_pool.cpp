#include "Server/Windows/QuorixServer/worker_pool.h"

#include <system_error>

namespace quorix::server {

WorkerPool::WorkerPool(WorkerPoolLimits limits) : limits_(limits) {}

WorkerPool::~WorkerPool() { stop(); }

bool WorkerPool::startWorkerLocked() {
  const std::size_t id = nextId_++;
  try {
    threads_.emplace(id, std::thread([this, id] { workerLoop(id); }));
  } catch (const std::system_error&) {
    return false;  // out of threads for now; the caller decides
  }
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

bool WorkerPool::submit(std::unique_ptr<PoolTask>& task) {
  std::vector<std::thread> finished;
  bool accepted = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    joinRetiredLocked(finished);
    if (stopping_) return false;
    queue_.push_back(std::move(task));
    // Each queued task needs an idle worker of its own; start one otherwise.
    if (queue_.size() > idle_ && threads_.size() < limits_.maxThreads && !startWorkerLocked() && threads_.empty()) {
      task = std::move(queue_.back());
      queue_.pop_back();
      accepted = false;
    }
  }
  if (accepted) wake_.notify_one();
  for (std::thread& thread : finished) thread.join();
  return accepted;
}

void WorkerPool::workerLoop(std::size_t id) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stopping_) break;
    if (!queue_.empty()) {
      std::unique_ptr<PoolTask> task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      task->run();
      task.reset();  // closes what the task owned before the worker looks for more
      lock.lock();
      continue;
    }
    ++idle_;
    const bool woken = wake_.wait_for(lock, limits_.idleTime, [&] { return !queue_.empty() || stopping_; });
    --idle_;
    if (!woken && threads_.size() - retired_.size() > limits_.reserveThreads) {
      retired_.push_back(id);  // joined by the next submit or by stop
      return;
    }
  }
}

void WorkerPool::stop() {
  std::map<std::size_t, std::thread> threads;
  std::deque<std::unique_ptr<PoolTask>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Workers finish the task in hand, then see stopping_ and end; whatever
  // is still queued is dropped once they are gone.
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
  return threads_.size() - retired_.size();
}

std::size_t WorkerPool::idleCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return idle_;
}

}  // namespace quorix::server
