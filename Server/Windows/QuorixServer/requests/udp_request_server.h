// The UDP request server: one socket on the server's datagram port, one
// listener thread, and the worker pool that serves each datagram. A
// datagram is a bare 2-byte code; any other size is refused and logged.
#pragma once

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
};

}  // namespace quorix::server
