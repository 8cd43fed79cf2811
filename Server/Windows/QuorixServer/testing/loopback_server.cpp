#include "Server/Windows/QuorixServer/testing/loopback_server.h"

#include "Platform/datagram.h"
#include "Server/Windows/QuorixServer/core/server_features.h"

namespace quorix::server::testing {

using namespace std::chrono_literals;

bool openLoopbackClientPort(platform::Socket& socket, std::uint16_t& port) {
  port = 0;
  platform::Ipv4Endpoint local;
  if (!platform::openDatagramSocket({platform::kLoopbackAddress, 0}, false, socket).ok() ||
      !platform::localEndpoint(socket, local).ok()) {
    socket = platform::Socket();
    return false;
  }
  port = local.port;
  return true;
}

ServerEndpoints loopbackEndpoints(std::uint16_t clientUdpPort) {
  ServerEndpoints endpoints;
  endpoints.bindAddress = platform::kLoopbackAddress;
  endpoints.tcpPort = 0;
  endpoints.udpPort = 0;
  endpoints.clientUdpPort = clientUdpPort;
  endpoints.broadcastAddress = platform::kLoopbackAddress;
  return endpoints;
}

LoopbackServer::LoopbackServer(const LoopbackServerOptions& options) : options_(options) {
  (void)openLoopbackClientPort(clientPort_, clientPortNumber_);
}

LoopbackServer::~LoopbackServer() { stop(); }

StartOutcome LoopbackServer::start() {
  if (core_ || !clientPort_.valid()) return StartOutcome::Stopped;
  if (options_.installFeatures) {
    installServerFeatures();
    serverFeatures().discoverNetwork = nullptr;
    featuresInstalled_ = true;
  }
  ServerOptions options;
  options.endpoints = loopbackEndpoints(clientPortNumber_);
  options.endpoints.receiveTimeout = options_.receiveTimeout;
  options.probeForOtherServer = false;
  options.settleDelay = 0ms;
  options.startAlertThread = false;
  core_ = std::make_unique<ServerCore>(options);
  return core_->StartServer();
}

void LoopbackServer::stop() {
  if (core_) core_->stop();
  if (featuresInstalled_) {
    serverFeatures() = ServerFeatures{};
    featuresInstalled_ = false;
  }
}

}  // namespace quorix::server::testing
