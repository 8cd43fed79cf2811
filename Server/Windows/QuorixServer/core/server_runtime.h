// The run-time state of a server that its context holds: where it listens
// and broadcasts, and the marks its threads wait for (ready, the end of the
// first network-discovery pass, stopping). The endpoints are set before any
// thread serves the network; the marks are then only raised.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Common/wire_codes.h"
#include "Platform/network/socket.h"
#include "Platform/network/wake_signal.h"

namespace quorix::server {

// Where the server listens and where its datagrams go. The defaults are the
// protocol's; tests and benchmarks move them to loopback and ports of their own.
struct ServerEndpoints {
  std::uint32_t bindAddress = platform::kAnyAddress;
  std::uint16_t tcpPort = kServerTcpPort;         // requests
  std::uint16_t udpPort = kServerUdpPort;         // discovery datagrams; SRV_FINDSERVER answers go here too
  std::uint16_t clientUdpPort = kClientUdpPort;   // polls and broadcasts to clients
  std::uint32_t broadcastAddress = platform::kLimitedBroadcast;  // what 255.255.255.255 is sent to
  std::chrono::milliseconds receiveTimeout{30'000};              // every receive on a request connection
};

// The address a datagram for `address` really goes to: the broadcast target
// for 255.255.255.255, the address itself otherwise.
std::uint32_t datagramTarget(const ServerEndpoints& endpoints, std::uint32_t address);

// ServerReady and the other marks request threads wait for. Waits end early,
// with false, once the server is stopping. The end of the start-up (ready or
// not) is marked too: until then a fatal end tells why in a box.
class ServerState {
 public:
  bool ready() const { return ready_.load(std::memory_order_acquire); }
  void markReady();
  bool waitUntilReady();

  bool firstDiscoveryPassEnded() const { return discoveryDone_.load(std::memory_order_acquire); }
  void markFirstDiscoveryPassEnded();
  bool waitForFirstDiscoveryPass();

  bool startUpEnded() const { return startUpEnded_.load(std::memory_order_acquire); }
  void markStartUpEnded() { startUpEnded_.store(true, std::memory_order_release); }

  bool stopping() const { return stopping_.load(std::memory_order_acquire); }
  void beginStopping();
  // Sleeps for the duration unless the server stops first; false when it does.
  bool sleepUnlessStopping(std::chrono::milliseconds duration);
  // Raised when the server begins to stop: a wait on a socket that is
  // given it ends then. Shared, so that a thread that holds it keeps it
  // across a reset.
  std::shared_ptr<const platform::WakeSignal> stopSignal() const;

  // Clears every mark, as for a new start on the same context.
  void reset();

 private:
  bool waitFor(const std::atomic<bool>& flag);

  std::atomic<bool> ready_{false};
  std::atomic<bool> discoveryDone_{false};
  std::atomic<bool> startUpEnded_{false};
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::shared_ptr<platform::WakeSignal> stopSignal_ = std::make_shared<platform::WakeSignal>();
};

// The kind of the note being processed: 1 for MESSAGE, 2 for API_MESSAGE.
inline constexpr int kMessageKindNote = 1;
inline constexpr int kMessageKindApi = 2;

}  // namespace quorix::server
