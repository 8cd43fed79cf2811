#include "Platform/network/network_interfaces.h"

#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "Platform/network/socket_address.h"

namespace quorix::platform {

namespace {

constexpr const char* kNeighbourTable = "/proc/net/arp";
// Far more than the neighbour table of any local network.
constexpr std::size_t kMaxNeighbourTableBytes = 4 << 20;

}  // namespace

NetStatus listInterfaceAddresses(std::vector<InterfaceAddress>& out) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return NetStatus::fromErrno(errno);
  std::vector<InterfaceAddress> found;
  for (ifaddrs* each = list; each; each = each->ifa_next) {
    if (!each->ifa_addr || !each->ifa_netmask || each->ifa_addr->sa_family != AF_INET) continue;
    InterfaceAddress entry;
    entry.address = fromSockaddr(*reinterpret_cast<const sockaddr_in*>(each->ifa_addr)).address;
    entry.mask = fromSockaddr(*reinterpret_cast<const sockaddr_in*>(each->ifa_netmask)).address;
    entry.up = (each->ifa_flags & IFF_UP) != 0;
    entry.loopback = (each->ifa_flags & IFF_LOOPBACK) != 0;
    found.push_back(entry);
  }
  ::freeifaddrs(list);
  out = std::move(found);
  return NetStatus::success();
}

FileStatus readNeighbourTable(std::string& out) {
  std::vector<std::uint8_t> bytes;
  const FileStatus status = readFilePrefix(kNeighbourTable, kMaxNeighbourTableBytes, bytes);
  if (!status.ok()) return status;
  out.assign(bytes.begin(), bytes.end());
  return {};
}

}  // namespace quorix::platform
