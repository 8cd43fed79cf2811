#include "Server/Windows/QuorixServer/testing/loopback_server.h"

#include "Platform/network/datagram.h"
#include "Server/Windows/QuorixServer/machines/ping.h"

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

void useNetworkWithoutMachines(ServerContext& context) {
  DiscoveryServices& discovery = context.discovery;
  discovery.enumerateNetwork = [] { return std::vector<NetworkResource>{}; };
  discovery.resolve = [](const std::string&, std::vector<IpAddress>&) { return false; };
  discovery.ping = [](IpAddress, std::stop_token) { return kPingNoAnswer; };
  discovery.sendToClient = [](std::uint16_t, IpAddress) {};
}

LoopbackServer::LoopbackServer(ServerContext& context, const LoopbackServerOptions& options)
    : context_(context), options_(options) {
  (void)openLoopbackClientPort(clientPort_, clientPortNumber_);
}

LoopbackServer::~LoopbackServer() { stop(); }

StartOutcome LoopbackServer::start() {
  if (core_ || !clientPort_.valid()) return StartOutcome::Stopped;
  context_.endpoints = loopbackEndpoints(clientPortNumber_);
  context_.endpoints.receiveTimeout = options_.receiveTimeout;
  useNetworkWithoutMachines(context_);
  ServerOptions options;
  options.probeForOtherServer = false;
  options.settleDelay = 0ms;
  options.startAlertThread = false;
  core_ = std::make_unique<ServerCore>(context_, options);
  return core_->StartServer();
}

void LoopbackServer::stop() {
  if (core_) core_->stop();
}

}  // namespace quorix::server::testing
