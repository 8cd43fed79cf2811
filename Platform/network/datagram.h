// UDP datagrams: one send call per datagram, and the only datagram receive,
// which tells an over-long datagram from a fitting one instead of silently
// cutting it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "Platform/network/socket.h"

namespace quorix::platform {

// A socket bound to local (port 0 picks one), with SO_BROADCAST when asked.
NetStatus openDatagramSocket(Ipv4Endpoint local, bool broadcast, Socket& out);

// Sends the bytes as one datagram. A short send counts as a failure.
NetStatus sendDatagram(const Socket& socket, Ipv4Endpoint to, std::span<const std::uint8_t> bytes);

struct ReceivedDatagram {
  std::size_t size = 0;       // the datagram's real length, even when longer than the buffer
  Ipv4Endpoint source;
};

// Blocks for one datagram (retrying EINTR). On Truncated the first
// buffer.size() bytes were kept, out.size says how long the datagram was and
// out.source who sent it; the rest of it is gone.
NetStatus receiveDatagram(const Socket& socket, std::span<std::uint8_t> buffer, ReceivedDatagram& out);

}  // namespace quorix::platform
