// QuorixServer's core inside a test or benchmark process, on loopback only:
// it listens on 127.0.0.1 on ports the system picks, and every datagram it
// sends to clients (broadcasts, polls) goes to a socket of its own on
// 127.0.0.1 instead of the LAN; its discovery walks a network without
// machines, so nothing ever reaches this machine's real network. No probe
// for another server, no settling pause, no alert thread. It runs on a
// context the caller owns; its files go wherever the path roots point (a
// ServerTestFolder, or setPathRootsForTesting).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "Platform/network/socket.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/core/server_core.h"
#include "Server/Windows/QuorixServer/core/server_runtime.h"

namespace quorix::server::testing {

// Opens a datagram socket on 127.0.0.1 on a port the system picks; false
// (socket invalid, port 0) when it cannot.
bool openLoopbackClientPort(platform::Socket& socket, std::uint16_t& port);

// Endpoints that keep the server on loopback: listening on 127.0.0.1 on ports
// the system picks, every datagram to clients going to 127.0.0.1:clientUdpPort.
ServerEndpoints loopbackEndpoints(std::uint16_t clientUdpPort);

// Discovery over a network without machines: each walk finds nothing, so
// nothing is resolved, pinged or polled; the database folder is still
// loaded after the first walk, as the server always does.
void useNetworkWithoutMachines(ServerContext& context);

// What the callers choose.
struct LoopbackServerOptions {
  // How long a request connection waits for each receive.
  std::chrono::milliseconds receiveTimeout = ServerEndpoints{}.receiveTimeout;
};

class LoopbackServer {
 public:
  // Opens the client port; start() starts the server on the context, which
  // must outlive it.
  explicit LoopbackServer(ServerContext& context, const LoopbackServerOptions& options = {});
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Moves the context's endpoints to loopback, gives it the network without
  // machines and runs the start-up once; its outcome (Stopped when the
  // client port could not be opened).
  StartOutcome start();
  // Ends every thread the server started; safe more than once.
  void stop();

  // The core, once start() ran.
  ServerCore& core() { return *core_; }
  // The ports it listens on; 0 before start().
  std::uint16_t tcpPort() const { return core_ ? core_->tcpPort() : 0; }
  std::uint16_t udpPort() const { return core_ ? core_->udpPort() : 0; }
  // Where the server's datagrams to clients arrive.
  const platform::Socket& clientPort() const { return clientPort_; }

 private:
  ServerContext& context_;
  LoopbackServerOptions options_;
  platform::Socket clientPort_;
  std::uint16_t clientPortNumber_ = 0;
  std::unique_ptr<ServerCore> core_;
};

}  // namespace quorix::server::testing
