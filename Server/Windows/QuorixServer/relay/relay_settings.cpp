#include "Server/Windows/QuorixServer/relay/relay_settings.h"

#include <mutex>

#include "Common/wire_codes.h"

namespace quorix::server {

namespace {

std::mutex gMutex;
RelaySettings gSettings;

}  // namespace

RelaySettings relaySettings() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gSettings;
}

void setRelaySettings(const RelaySettings& settings) {
  std::lock_guard<std::mutex> lock(gMutex);
  gSettings = settings;
}

platform::Ipv4Endpoint messageEndpointOf(IpAddress address) {
  std::function<platform::Ipv4Endpoint(IpAddress)> mapping;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    mapping = gSettings.messageEndpoint;
  }
  if (mapping) return mapping(address);
  return {address.hostOrder(), kClientTcpPort};
}

}  // namespace quorix::server
