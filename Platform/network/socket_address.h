// Conversions between Ipv4Endpoint and sockaddr_in, for the socket files of
// this layer only.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include "Platform/network/socket.h"

namespace quorix::platform {

inline sockaddr_in toSockaddr(Ipv4Endpoint endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = htonl(endpoint.address);
  return address;
}

inline Ipv4Endpoint fromSockaddr(const sockaddr_in& address) {
  return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

}  // namespace quorix::platform
