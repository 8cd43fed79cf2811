// Which PCs have a forwarding pass of the undelivered-note store running or
// waiting. Passes for different PCs run side by side; for one PC at most
// one runs and at most one waits: a PC that announces itself again while a
// pass for it waits to start is served by that pass, so a PC (or anyone
// sending its announcements) can never pile passes up.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>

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

}  // namespace quorix::server
