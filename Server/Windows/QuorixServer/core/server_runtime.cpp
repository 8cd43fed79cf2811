#include "Server/Windows/QuorixServer/core/server_runtime.h"

namespace quorix::server {

namespace {

ServerEndpoints gEndpoints;
std::atomic<int> gMessageKind{0};
std::atomic<std::uint32_t> gServerAddressForNotes{0};
std::atomic<const platform::Clock*> gClock{nullptr};

}  // namespace

const ServerEndpoints& serverEndpoints() { return gEndpoints; }
void setServerEndpoints(const ServerEndpoints& endpoints) { gEndpoints = endpoints; }

std::uint32_t datagramTarget(std::uint32_t address) {
  return address == platform::kLimitedBroadcast ? gEndpoints.broadcastAddress : address;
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
  }
  changed_.notify_all();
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
  stopping_.store(false);
}

ServerState& serverState() {
  static ServerState state;
  return state;
}

void setMessageKind(int kind) { gMessageKind.store(kind); }
int messageKind() { return gMessageKind.load(); }

void setServerAddressForNotes(std::uint32_t address) { gServerAddressForNotes.store(address); }
std::uint32_t serverAddressForNotes() { return gServerAddressForNotes.load(); }

void setServerClock(const platform::Clock* clock) { gClock.store(clock); }

const platform::Clock& serverClock() {
  static const platform::RealClock realClock;
  const platform::Clock* clock = gClock.load();
  return clock ? *clock : realClock;
}

}  // namespace quorix::server
