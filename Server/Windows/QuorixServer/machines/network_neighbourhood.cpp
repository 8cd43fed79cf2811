#include "Server/Windows/QuorixServer/machines/network_neighbourhood.h"

#include <charconv>
#include <set>
#include <sstream>

#include "Platform/network/host_names.h"
#include "Platform/network/network_interfaces.h"
#include "Server/Windows/QuorixServer/machines/host_lookup.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"

namespace quorix::server {

namespace {

constexpr unsigned kArpComplete = 0x2;  // ATF_COM: the neighbour's hardware address is known

// Every IPv4 entry of the hosts database (its first name), in its order.
// Only the discovery thread enumerates the database, so the shared cursor
// of the C library is not contended.
std::vector<NamedAddress> hostsDatabase() {
  std::vector<NamedAddress> out;
  for (platform::HostsDatabaseEntry& entry : platform::listHostsDatabase()) {
    out.push_back({entry.address, std::move(entry.name)});
  }
  return out;
}

// The neighbours that have a name.
std::vector<NamedAddress> namedNeighbours() {
  // A table that cannot be read has no neighbours to offer.
  std::string text;
  (void)platform::readNeighbourTable(text);
  std::vector<NamedAddress> out;
  for (std::uint32_t address : parseNeighbourTable(text)) {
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
  std::vector<platform::InterfaceAddress> interfaces;
  if (!platform::listInterfaceAddresses(interfaces).ok()) return out;
  for (const platform::InterfaceAddress& each : interfaces) {
    if (!each.up || each.loopback) continue;
    out.push_back({each.address, each.mask});
  }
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
