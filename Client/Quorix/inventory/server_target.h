// Where the client's requests go: the server that discovery last heard from,
// on the server's request port, with a time-out for each of connect, send
// and receive so that a silent server fails a request instead of holding it.
#pragma once

#include <chrono>
#include <cstdint>

#include "Common/wire_codes.h"

namespace quorix::client {

struct ServerTarget {
  std::uint32_t address = 0;  // host order; 0 (no server known) fails the connect
  std::uint16_t port = kServerTcpPort;
  std::chrono::milliseconds timeout{30'000};  // for each of connect, send and receive
};

// The server as discovery recorded it, on the request port.
ServerTarget CurrentServerTarget();

}  // namespace quorix::client
