// The UDP request server: one socket on the server's datagram port, one
// listener thread, and the worker pool that serves each datagram. A
// datagram is a bare 2-byte code; any other size is refused and logged.
//
// Datagrams have a pool of their own, apart from the TCP requests' pool, so
// that connections however many and slow never keep a discovery datagram
// from its answer. The pool is small and its queue short: when both are
// full the datagram is dropped (its sender asks again), and the first drop
// of a run is logged, the next only after a datagram was served again.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include "Platform/socket.h"
#include "Platform/wake_signal.h"
#include "Server/Windows/QuorixServer/requests/worker_pool.h"

namespace quorix::server {

struct ServerContext;

// One datagram's request, copied before the next datagram is received.
struct UdpRequest {
  const platform::Socket* listener;  // replies go out through the listening socket
  std::uint16_t code;
  platform::Ipv4Endpoint source;
};

// Serves one datagram by its code.
void PerformUDPRequest(ServerContext& context, const UdpRequest& request);

// The limits of the datagrams' pool.
inline constexpr WorkerPoolLimits kDatagramPoolLimits{
    .maxThreads = 64, .reserveThreads = 2, .sourceWaiters = 0, .idleTime = std::chrono::seconds(10), .maxQueued = 512};

class UdpRequestServer {
 public:
  // Serves the context's endpoint; the context must outlive the server.
  UdpRequestServer(ServerContext& context, WorkerPool& pool) : context_(context), pool_(pool) {}
  ~UdpRequestServer() {
    stop();
    close();
  }
  UdpRequestServer(const UdpRequestServer&) = delete;
  UdpRequestServer& operator=(const UdpRequestServer&) = delete;

  // Opens and binds the socket and starts the listener thread
  // (HandlePollRequest). A socket that cannot be set up ends the server.
  void start();
  // Stops the listener; datagrams being served finish in the pool, which
  // must be stopped before close() and before this object goes away.
  void stop();
  // Closes the socket (after the pool has stopped).
  void close();

  std::uint16_t port() const { return port_; }

 private:
  void HandlePollRequest();

  ServerContext& context_;
  WorkerPool& pool_;
  platform::Socket socket_;
  platform::WakeSignal wake_;
  std::thread listenerThread_;
  std::uint16_t port_ = 0;
  bool dropLogged_ = false;  // used by the listener thread only
};

}  // namespace quorix::server
