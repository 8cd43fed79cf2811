#include "Server/Windows/QuorixServer/relay/forwarding_passes.h"

#include <chrono>

namespace quorix::server {

namespace {

// How often a pass waiting for its turn looks whether the server stops.
constexpr std::chrono::milliseconds kStopCheck{100};

}  // namespace

bool ForwardingPasses::begin(const std::string& pcName, const std::function<bool()>& stopping) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!waiting_.insert(pcName).second) return false;  // the waiting pass serves this announcement too
  while (running_.count(pcName) != 0) {
    if (stopping && stopping()) {
      waiting_.erase(pcName);
      return false;
    }
    ended_.wait_for(lock, kStopCheck);
  }
  waiting_.erase(pcName);
  running_.insert(pcName);
  return true;
}

void ForwardingPasses::end(const std::string& pcName) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_.erase(pcName);
  }
  ended_.notify_all();
}

std::size_t ForwardingPasses::active() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_.size() + waiting_.size();
}

}  // namespace quorix::server
