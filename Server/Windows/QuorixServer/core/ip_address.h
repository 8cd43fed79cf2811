// One IPv4 address with one byte order inside: the system list, the relay
// and the stores hold addresses only as IpAddress, so no code can hand a
// byte-swapped number to a socket. The value is made from host order (what
// the platform layer's sockets take) and given back as host order or as
// network order (what the note-sending library takes), always by a named
// conversion.
#pragma once

#include <arpa/inet.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/network/socket.h"

namespace quorix::server {

class IpAddress {
 public:
  constexpr IpAddress() = default;

  static constexpr IpAddress fromHostOrder(std::uint32_t value) { return IpAddress(value); }
  // "a.b.c.d"; false (out unchanged) for anything else.
  static bool fromDotted(const std::string& text, IpAddress& out) {
    std::uint32_t value = 0;
    if (!platform::parseDotted(text, value)) return false;
    out = IpAddress(value);
    return true;
  }

  constexpr std::uint32_t hostOrder() const { return value_; }
  std::uint32_t networkOrder() const { return htonl(value_); }
  // 0.0.0.0: no address known.
  constexpr bool isNone() const { return value_ == 0; }
  std::string dotted() const { return platform::formatDotted(value_); }

  friend constexpr bool operator==(IpAddress, IpAddress) = default;

 private:
  constexpr explicit IpAddress(std::uint32_t hostOrderValue) : value_(hostOrderValue) {}
  std::uint32_t value_ = 0;
};

// Addresses in host order (as the platform layer's look-ups give them), in order.
inline std::vector<IpAddress> toIpAddresses(const std::vector<std::uint32_t>& hostOrder) {
  std::vector<IpAddress> addresses;
  addresses.reserve(hostOrder.size());
  for (std::uint32_t each : hostOrder) addresses.push_back(IpAddress::fromHostOrder(each));
  return addresses;
}

}  // namespace quorix::server
