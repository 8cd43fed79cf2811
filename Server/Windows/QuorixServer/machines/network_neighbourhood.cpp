#include "Server/Windows/QuorixServer/machines/network_neighbourhood.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "Platform/host_names.h"
#include "Server/Windows/QuorixServer/machines/host_lookup.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"

namespace quorix::server {

namespace {

constexpr const char* kNeighbourTable = "/proc/net/arp";
constexpr unsigned kArpComplete = 0x2;  // ATF_COM: the neighbour's hardware address is known
constexpr std::size_t kScratchCap = 1 << 20;  // room for the largest hosts entry read

// Every IPv4 entry of the hosts database (its first name), in its order.
// Only the discovery thread enumerates the database, so the shared cursor
// of sethostent/gethostent is not contended.
std::vector<NamedAddress> hostsDatabase() {
  std::vector<NamedAddress> out;
  ::sethostent(0);
  hostent entry{};
  hostent* result = nullptr;
  std::vector<char> scratch(8192);
  int error = 0;
  for (;;) {
    const int status = ::gethostent_r(&entry, scratch.data(), scratch.size(), &result, &error);
    // An entry too large for the scratch space is read again with more room
    // (up to a sane cap); any other failure ends the list.
    if (status == ERANGE && scratch.size() < kScratchCap) {
      scratch.resize(scratch.size() * 2);
      continue;
    }
    if (status != 0 || !result) break;
    if (result->h_addrtype != AF_INET || result->h_length != 4 || !result->h_name) continue;
    for (char** each = result->h_addr_list; each && *each; ++each) {
      in_addr address{};
      std::memcpy(&address, *each, sizeof address);
      out.push_back({ntohl(address.s_addr), result->h_name});
    }
  }
  ::endhostent();
  return out;
}

// The neighbours that have a name.
std::vector<NamedAddress> namedNeighbours() {
  std::ifstream in(kNeighbourTable);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<NamedAddress> out;
  for (std::uint32_t address : parseNeighbourTable(text.str())) {
    platform::HostEntry entry;
    if (platform::lookUpHostByAddress(address, entry).ok() && !entry.name.empty()) {
      out.push_back({address, entry.name});
    }
  }
  return out;
}

class LocalNetworkNeighbourhood : public NetworkNeighbourhood {
 public:
  std::vector<NetworkResource> enumerate() override {
    std::vector<NamedAddress> named = hostsDatabase();
    const std::vector<Subnet> subnets = ownSubnets();
    if (subnets.empty()) return {};
    for (NamedAddress& neighbour : namedNeighbours()) named.push_back(std::move(neighbour));
    return machinesInSubnets(named, subnets);
  }
};

}  // namespace

std::unique_ptr<NetworkNeighbourhood> makeLocalNetworkNeighbourhood() {
  return std::make_unique<LocalNetworkNeighbourhood>();
}

bool inSubnets(std::uint32_t address, const std::vector<Subnet>& subnets) {
  for (const Subnet& subnet : subnets) {
    if ((address & subnet.mask) == (subnet.address & subnet.mask)) return true;
  }
  return false;
}

std::vector<Subnet> ownSubnets() {
  std::vector<Subnet> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  for (ifaddrs* each = list; each; each = each->ifa_next) {
    if (!each->ifa_addr || !each->ifa_netmask || each->ifa_addr->sa_family != AF_INET) continue;
    if (!(each->ifa_flags & IFF_UP) || (each->ifa_flags & IFF_LOOPBACK)) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(each->ifa_addr);
    const auto* mask = reinterpret_cast<const sockaddr_in*>(each->ifa_netmask);
    out.push_back({ntohl(address->sin_addr.s_addr), ntohl(mask->sin_addr.s_addr)});
  }
  ::freeifaddrs(list);
  return out;
}

std::vector<std::uint32_t> parseNeighbourTable(std::string_view text) {
  std::vector<std::uint32_t> out;
  std::istringstream lines{std::string(text)};
  std::string line;
  std::getline(lines, line);  // the column titles
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string ip, type, flags;
    if (!(fields >> ip >> type >> flags)) continue;
    std::uint32_t address = 0;
    unsigned flagBits = 0;
    std::string_view digits = flags;
    if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), flagBits, 16);
    if (error != std::errc() || end != digits.data() + digits.size()) continue;  // not a table row
    if (!(flagBits & kArpComplete) || !platform::parseDotted(ip, address)) continue;
    out.push_back(address);
  }
  return out;
}

std::vector<NetworkResource> machinesInSubnets(const std::vector<NamedAddress>& named,
                                               const std::vector<Subnet>& subnets) {
  std::vector<NetworkResource> out;
  std::set<std::string> seen;
  for (const NamedAddress& entry : named) {
    if (!inSubnets(entry.address, subnets)) continue;
    std::string name = entry.name;
    CutHostName(name);
    if (name.empty() || !seen.insert(LowerCaseName(name)).second) continue;
    out.push_back({NetworkResource::Kind::Server, name, ""});
  }
  return out;
}

}  // namespace quorix::server
