// A connection whose peer sent the fuzz input and closed its sending side:
// how the targets feed the readers of network bytes, one end of a socket
// pair each, with no listener and no port.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "Platform/network/socket.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::fuzz {

// The deadline of each step of a reader fed this way: the peer has closed,
// so every read ends at once, and the deadline only bounds a reader that
// would wait for more.
inline constexpr std::chrono::milliseconds kPeerTimeout{200};

// reader is the end that receives the bytes. What is larger than a socket
// buffer holds is cut (the readers' caps are below it); false when no pair
// could be made.
inline bool connectionWith(std::span<const std::uint8_t> bytes, platform::Socket& reader) {
  platform::Socket peer;
  if (!platform::openConnectedPair(reader, peer).ok()) return false;
  const std::size_t count = std::min<std::size_t>(bytes.size(), 96 * 1024);
  if (!platform::sendAll(peer, bytes.data(), count, std::chrono::milliseconds(1000)).ok()) return false;
  platform::shutdownSending(peer);
  return true;
}

}  // namespace quorix::fuzz
