#include "Server/Windows/QuorixServer/machines/network_discovery.h"

#include <condition_variable>
#include <mutex>

#include "Common/wire_codes.h"
#include "Platform/network/host_names.h"
#include "Server/Windows/QuorixServer/core/broadcast.h"
#include "Server/Windows/QuorixServer/machines/ping.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/machines/system_list_loader.h"

namespace quorix::server {

namespace {

// Sleeps for the duration unless stop is requested first; false when it is.
bool pauseUnlessStopped(std::stop_token stop, std::chrono::milliseconds duration) {
  if (duration.count() <= 0) return !stop.stop_requested();
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock<std::mutex> lock(mutex);
  woken.wait_for(lock, stop, duration, [] { return false; });
  return !stop.stop_requested();
}

bool resolveFromHosts(const std::string& name, std::vector<IpAddress>& addresses) {
  std::vector<std::uint32_t> found;
  if (!platform::resolveIpv4Addresses(name, found).ok() || found.empty()) return false;
  addresses.clear();
  for (std::uint32_t each : found) addresses.push_back(IpAddress::fromHostOrder(each));
  return true;
}

// The walk's state: the workgroup it last entered, under which the
// machines after it are listed.
class DiscoveryWalk {
 public:
  DiscoveryWalk(ServerContext& context, std::stop_token stop)
      : context_(context), stop_(stop), services_(context.discovery) {}

  // Handles one resource of a walk; true when it listed a machine.
  bool CreateSystemList(const NetworkResource& resource) {
    if (resource.kind == NetworkResource::Kind::Domain) {
      domain_ = resource.remoteName;
      WriteMsgLog(context_, EventLog::Server, "Discovring domain:", escapeLogText(domain_));
      return false;
    }
    std::vector<IpAddress> addresses;
    if (!services_.resolve(resource.remoteName, addresses) || addresses.empty()) return false;
    const IpAddress address = addresses.front();
    const std::uint16_t answer = services_.ping(address, stop_);
    ListFoundSystem(context_, resource.remoteName, addresses, answer == kPingAnswered ? SYSTEM_DOWN : SYSTEM_PINGED,
                    domain_, resource.comment);
    services_.sendToClient(STATUS_POLL, address);
    services_.sendToClient(SYSTEM_INFO, address);
    pauseUnlessStopped(stop_, services_.afterEachMachine);
    return true;
  }

 private:
  ServerContext& context_;
  std::stop_token stop_;
  const DiscoveryServices& services_;
  std::string domain_;
};

}  // namespace

DiscoveryServices defaultDiscoveryServices(ServerContext& context) {
  DiscoveryServices services;
  services.enumerateNetwork = [] { return makeLocalNetworkNeighbourhood()->enumerate(); };
  services.resolve = resolveFromHosts;
  services.ping = [&context](IpAddress address, std::stop_token stop) { return PingIPAddr(context, address, stop); };
  services.sendToClient = [&context](std::uint16_t code, IpAddress address) {
    SendBroadcastMessage(context, code, context.endpoints.clientUdpPort, address.hostOrder());
  };
  services.uploadDatabase = [&context] { UploadDBToSystemList(context); };
  return services;
}

std::size_t EnumerateNetwork(ServerContext& context, std::stop_token stop) {
  DiscoveryWalk walk(context, stop);
  std::size_t listed = 0;
  for (const NetworkResource& resource : context.discovery.enumerateNetwork()) {
    if (stop.stop_requested()) break;
    if (walk.CreateSystemList(resource)) ++listed;
  }
  return listed;
}

void DiscoverNetwork(ServerContext& context, std::stop_token stop) {
  const DiscoveryServices& services = context.discovery;
  bool firstRound = true;
  while (!stop.stop_requested()) {
    const std::size_t listed = EnumerateNetwork(context, stop);
    if (firstRound) {
      firstRound = false;
      if (!stop.stop_requested()) services.uploadDatabase();
      context.state.markFirstDiscoveryPassEnded();
    }
    if (listed == 0) pauseUnlessStopped(stop, services.afterEmptyWalk);
  }
  // Stopped before the first walk ended: nobody is left waiting for it.
  if (firstRound) context.state.markFirstDiscoveryPassEnded();
}

}  // namespace quorix::server
