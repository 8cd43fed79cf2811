#include "Server/Windows/QuorixServer/relay/relay_settings.h"

#include "Common/wire_codes.h"

namespace quorix::server {

platform::Ipv4Endpoint messageEndpointOf(const RelaySettings& settings, IpAddress address) {
  if (settings.messageEndpoint) return settings.messageEndpoint(address);
  return {address.hostOrder(), kClientTcpPort};
}

}  // namespace quorix::server
