#include "Server/Windows/QuorixServer/relay/relay_settings.h"

#include <algorithm>

#include "Common/wire_codes.h"
#include "Platform/files/disk_space.h"

namespace quorix::server {

namespace {

constexpr std::uint64_t kMaxDefaultMargin = 100'000'000;

}  // namespace

platform::Ipv4Endpoint messageEndpointOf(const RelaySettings& settings, IpAddress address) {
  if (settings.messageEndpoint) return settings.messageEndpoint(address);
  return {address.hostOrder(), kClientTcpPort};
}

std::optional<DiskSpace> diskSpaceOf(const RelaySettings& settings, const std::string& folder) {
  if (settings.diskSpace) return settings.diskSpace(folder);
  platform::FileSystemSpace space;
  if (!platform::fileSystemSpace(folder, space).ok()) return std::nullopt;
  return DiskSpace{space.total, space.available};
}

std::uint64_t diskMarginOf(const RelaySettings& settings, const DiskSpace& disk) {
  if (settings.diskMargin) return *settings.diskMargin;
  return std::min(kMaxDefaultMargin, disk.total / 20);
}

int injectedBodyFault(const RelaySettings& settings, BodyFileCall call) {
  return settings.bodyFileFault ? settings.bodyFileFault(call) : 0;
}

void reachStep(const RelaySettings& settings, RelayStep step) {
  if (settings.stepReached) settings.stepReached(step);
}

}  // namespace quorix::server
