// What one walk of the network gives: workgroups (domains) and, below each,
// the machines listed under it, in walk order.
//
// On Linux the machines are the PC names of the local network: the names of
// the hosts database and of the kernel's neighbour table (/proc/net/arp)
// whose addresses lie in one of this machine's own subnets (its interfaces
// that are up, loopback left out). No address range is ever scanned. There
// are no workgroups, so the walk gives machines only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::server {

struct NetworkResource {
  enum class Kind { Domain, Server };
  Kind kind = Kind::Server;
  std::string remoteName;  // the workgroup's or the machine's name
  std::string comment;     // the comment the network gives for a machine
};

class NetworkNeighbourhood {
 public:
  virtual ~NetworkNeighbourhood() = default;
  // One walk from the root; empty when nothing was found.
  virtual std::vector<NetworkResource> enumerate() = 0;
};

// The hosts database and the neighbour table of this machine.
std::unique_ptr<NetworkNeighbourhood> makeLocalNetworkNeighbourhood();

// --- The pieces of the local walk, for tests ---

// One IPv4 subnet of this machine, host byte order.
struct Subnet {
  std::uint32_t address = 0;
  std::uint32_t mask = 0;
};
bool inSubnets(std::uint32_t address, const std::vector<Subnet>& subnets);
// The subnets of the interfaces that are up, loopback left out.
std::vector<Subnet> ownSubnets();

// One name with its address (host byte order).
struct NamedAddress {
  std::uint32_t address = 0;
  std::string name;
};
// The complete entries of a /proc/net/arp text: their addresses, in order.
std::vector<std::uint32_t> parseNeighbourTable(std::string_view text);
// The machines of the walk: the names whose address lies in a subnet, each
// name cut at its first "." and kept once (without regard to case), in the
// order given.
std::vector<NetworkResource> machinesInSubnets(const std::vector<NamedAddress>& named,
                                               const std::vector<Subnet>& subnets);

}  // namespace quorix::server
