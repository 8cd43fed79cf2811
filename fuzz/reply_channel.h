// The administrator requests' reply readers fed the fuzz input as the
// server's reply: a request channel over one end of a socket pair whose
// other end sent the input and closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "Client/Quorix/inventory/request_channel.h"
#include "fuzz/peer_bytes.h"

namespace quorix::fuzz {

inline bool replyChannel(std::span<const std::uint8_t> reply, client::RequestChannel& channel) {
  platform::Socket socket;
  if (!connectionWith(reply, socket)) return false;
  channel.adopt(std::move(socket), kPeerTimeout);
  return true;
}

}  // namespace quorix::fuzz
