#include "Server/Windows/QuorixServer/core/server_runtime.h"

namespace quorix::server {

std::uint32_t datagramTarget(const ServerEndpoints& endpoints, std::uint32_t address) {
  return address == platform::kLimitedBroadcast ? endpoints.broadcastAddress : address;
}

void ServerState::markReady() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.store(true, std::memory_order_release);
  }
  changed_.notify_all();
}

void ServerState::markFirstDiscoveryPassEnded() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    discoveryDone_.store(true, std::memory_order_release);
  }
  changed_.notify_all();
}

void ServerState::beginStopping() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_.store(true, std::memory_order_release);
    stopSignal_->raise();
  }
  changed_.notify_all();
}

std::shared_ptr<const platform::WakeSignal> ServerState::stopSignal() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopSignal_;
}

bool ServerState::waitFor(const std::atomic<bool>& flag) {
  if (flag.load(std::memory_order_acquire)) return true;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return flag.load() || stopping_.load(); });
  return flag.load();
}

bool ServerState::waitUntilReady() { return waitFor(ready_); }
bool ServerState::waitForFirstDiscoveryPass() { return waitFor(discoveryDone_); }

bool ServerState::sleepUnlessStopping(std::chrono::milliseconds duration) {
  std::unique_lock<std::mutex> lock(mutex_);
  return !changed_.wait_for(lock, duration, [&] { return stopping_.load(); });
}

void ServerState::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  ready_.store(false);
  discoveryDone_.store(false);
  startUpEnded_.store(false);
  stopping_.store(false);
  if (stopSignal_->raised()) stopSignal_ = std::make_shared<platform::WakeSignal>();
}

}  // namespace quorix::server
