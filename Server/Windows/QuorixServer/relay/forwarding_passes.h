// Which PCs have a forwarding pass of the undelivered-note store running or
// waiting. Passes for different PCs run side by side; for one PC at most
// one runs and at most one waits: a PC that announces itself again while a
// pass for it waits to start is served by that pass, so a PC (or anyone
// sending its announcements) can never pile passes up.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "Server/Windows/QuorixServer/requests/worker_pool.h"

namespace quorix::server {

class ForwardingPasses {
 public:
  // True when the caller is to run the pass for the PC, once the pass that
  // runs for it (if any) has ended; the caller then calls end(). False when
  // a pass that has not started yet will serve the PC instead, or stopping()
  // turned true while waiting.
  bool begin(const std::string& pcName, const std::function<bool()>& stopping);
  void end(const std::string& pcName);

  // Passes running or waiting (for tests).
  std::size_t active() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  std::set<std::string> running_;
  std::set<std::string> waiting_;
};

// Runs the caller's pass between begin() and end(), whatever it throws.
class ForwardingPassTurn {
 public:
  ForwardingPassTurn(ForwardingPasses& passes, std::string pcName, const std::function<bool()>& stopping)
      : passes_(passes), pcName_(std::move(pcName)), granted_(passes.begin(pcName_, stopping)) {}
  ~ForwardingPassTurn() {
    if (granted_) passes_.end(pcName_);
  }
  ForwardingPassTurn(const ForwardingPassTurn&) = delete;
  ForwardingPassTurn& operator=(const ForwardingPassTurn&) = delete;

  bool granted() const { return granted_; }

 private:
  ForwardingPasses& passes_;
  std::string pcName_;
  bool granted_;
};

// The forwarding passes that announcements ask for, each run on a thread of
// the queue's own pool, never on the thread that answered the
// announcement: a pass that waits for a slow PC holds no discovery thread.
// For one PC at most one pass is queued or runs; a PC asked for again
// while its pass runs gets one more pass after it, however often it asks.
class ForwardingQueue {
 public:
  ForwardingQueue();
  ~ForwardingQueue();
  ForwardingQueue(const ForwardingQueue&) = delete;
  ForwardingQueue& operator=(const ForwardingQueue&) = delete;

  // Queues the pass for the PC (or, while one runs, one more after it).
  // False when it could not be queued (the pool stops, or too many wait).
  bool schedule(const std::string& pcName, std::function<void()> pass);
  // Refuses new passes, lets the running ones end, drops the queued ones.
  void stop();
  // Passes queued, running or due after a running one (for tests).
  std::size_t pending() const;

 private:
  class Task;
  bool submit(const std::string& pcName, std::function<void()> pass);
  void started(const std::string& pcName);
  void ended(const std::string& pcName);

  mutable std::mutex mutex_;
  std::set<std::string> queued_;
  std::set<std::string> running_;
  std::map<std::string, std::function<void()>> again_;  // asked for while its pass ran
  WorkerPool pool_;
};

}  // namespace quorix::server
