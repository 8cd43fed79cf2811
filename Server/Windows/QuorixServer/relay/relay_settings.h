// How the relay reaches the recipients' message sockets and how long it
// waits: the protocol's port and pauses by default; tests and benchmarks
// move the message sockets to loopback ports of their own and may shorten
// the pauses. Set in the context before the server serves notes; read by
// every relay.
#pragma once

#include <chrono>
#include <functional>

#include "Platform/socket.h"
#include "Server/Windows/QuorixServer/core/ip_address.h"

namespace quorix::server {

struct RelaySettings {
  // Pause before every delivery attempt, and before the delivery report.
  std::chrono::milliseconds beforeAttempt{100};
  std::chrono::milliseconds beforeReport{200};
  // Limits on connecting to a recipient and on sending it a note.
  std::chrono::milliseconds connectTimeout{10'000};
  std::chrono::milliseconds sendTimeout{30'000};
  // Where a machine's message socket listens; empty means port 6504 of its address.
  std::function<platform::Ipv4Endpoint(IpAddress)> messageEndpoint;
};

// The message socket of the machine at this address.
platform::Ipv4Endpoint messageEndpointOf(const RelaySettings& settings, IpAddress address);

}  // namespace quorix::server
