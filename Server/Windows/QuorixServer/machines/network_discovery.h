// The discovery thread: walks the network again and again until the server
// stops. Each machine of a walk whose name resolves is pinged, listed in the
// system list (SYSTEM_DOWN when it answered, else SYSTEM_PINGED) under the
// workgroup the walk last entered, and asked for its status and inventory
// (STATUS_POLL, then SYSTEM_INFO, to its client port); a running client
// answers both over TCP and so becomes CLIENT_ALIVE. A machine whose client
// answered the walk before stays CLIENT_ALIVE while the walk asks it again
// (SystemList::insertFound). After the first
// complete walk the machines known only from the database folder are
// listed, once, and the end of the first pass is marked.
//
// Everything the thread reaches outside the system list goes through the
// context's DiscoveryServices, so tests give a fixed network, ping answers
// and a record of what was sent.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "Server/Windows/QuorixServer/core/ip_address.h"
#include "Server/Windows/QuorixServer/machines/network_neighbourhood.h"

namespace quorix::server {

struct ServerContext;

struct DiscoveryServices {
  // One walk of the network.
  std::function<std::vector<NetworkResource>()> enumerateNetwork;
  // Every IPv4 address of a name, the first the one to use; false when it does not resolve.
  std::function<bool(const std::string& name, std::vector<IpAddress>& addresses)> resolve;
  // PingIPAddr's result for the address.
  std::function<std::uint16_t(IpAddress address, std::stop_token stop)> ping;
  // A bare code to the client port of the address.
  std::function<void(std::uint16_t code, IpAddress address)> sendToClient;
  // Lists the machines known only from the database folder.
  std::function<void()> uploadDatabase;
  std::chrono::milliseconds afterEachMachine{500};
  // The pause after a walk that listed no machine, so that an empty network
  // does not keep a processor busy.
  std::chrono::milliseconds afterEmptyWalk{5000};
};

// The hosts database and neighbour table, PingIPAddr, SendBroadcastMessage
// and UploadDBToSystemList, all on this context.
DiscoveryServices defaultDiscoveryServices(ServerContext& context);

// The discovery thread, with the context's services; returns once stop is
// requested.
void DiscoverNetwork(ServerContext& context, std::stop_token stop);

// One walk with the context's services. Returns how many machines it listed.
std::size_t EnumerateNetwork(ServerContext& context, std::stop_token stop);

}  // namespace quorix::server
