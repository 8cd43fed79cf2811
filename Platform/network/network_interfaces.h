// This machine's own network: the IPv4 addresses of its interfaces and the
// kernel's neighbour table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/files/file_io.h"
#include "Platform/network/socket.h"

namespace quorix::platform {

// One IPv4 address of an interface, host byte order.
struct InterfaceAddress {
  std::uint32_t address = 0;
  std::uint32_t mask = 0;
  bool up = false;
  bool loopback = false;
};

// Every IPv4 address (with a netmask) of every interface, in the kernel's order.
NetStatus listInterfaceAddresses(std::vector<InterfaceAddress>& out);

// The text of the kernel's neighbour table (/proc/net/arp): a title line,
// then one line per neighbour ("address type flags hardware mask device").
FileStatus readNeighbourTable(std::string& out);

}  // namespace quorix::platform
