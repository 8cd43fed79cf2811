// Setting up a server context for a server that runs inside a test or
// benchmark process: it listens on 127.0.0.1 at ports the system picks, its
// datagrams (broadcasts included) go to one port on 127.0.0.1, and its
// discovery walks a network without machines, so nothing ever reaches this
// machine's real network.
#pragma once

#include <chrono>
#include <cstdint>

#include "Platform/socket.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/core/server_core.h"
#include "Server/Windows/QuorixServer/machines/ping.h"

namespace quorix::server::testing {

// Discovery over a network without machines: each walk finds nothing, so
// nothing is resolved, pinged or polled; the database folder is still
// loaded after the first walk, as the server always does.
inline void useNetworkWithoutMachines(ServerContext& context) {
  DiscoveryServices& discovery = context.discovery;
  discovery.enumerateNetwork = [] { return std::vector<NetworkResource>{}; };
  discovery.resolve = [](const std::string&, std::vector<IpAddress>&) { return false; };
  discovery.ping = [](IpAddress, std::stop_token) { return kPingNoAnswer; };
  discovery.sendToClient = [](std::uint16_t, IpAddress) {};
}

// Endpoints on 127.0.0.1 with ports the system picks; every datagram for the
// clients goes to clientUdpPort on 127.0.0.1. The network without machines.
inline void useLoopback(ServerContext& context, std::uint16_t clientUdpPort,
                        std::chrono::milliseconds receiveTimeout = std::chrono::seconds(30)) {
  ServerEndpoints& endpoints = context.endpoints;
  endpoints.bindAddress = platform::kLoopbackAddress;
  endpoints.tcpPort = 0;
  endpoints.udpPort = 0;
  endpoints.clientUdpPort = clientUdpPort;
  endpoints.broadcastAddress = platform::kLoopbackAddress;
  endpoints.receiveTimeout = receiveTimeout;
  useNetworkWithoutMachines(context);
}

// The options of a core inside a test process: no probe for another server,
// no settling pause, no alert thread.
inline ServerOptions inProcessOptions() {
  ServerOptions options;
  options.probeForOtherServer = false;
  options.settleDelay = std::chrono::milliseconds(0);
  options.startAlertThread = false;
  return options;
}

}  // namespace quorix::server::testing
