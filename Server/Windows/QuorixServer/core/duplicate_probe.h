// The probe for another running server: before this server serves anything
// it listens on the datagram port, broadcasts SRV_FINDSERVER six times 50 ms
// apart and waits up to 500 ms for an answer; a server that answers (ready
// or not) means this one must not start.
#pragma once

#include <chrono>
#include <cstdint>

namespace quorix::server {

struct ServerContext;

struct ProbeTimings {
  int broadcasts = 6;
  std::chrono::milliseconds interval{50};
  std::chrono::milliseconds wait{500};
};

struct ProbeOutcome {
  bool otherServerRunning = false;
  std::uint32_t otherServerAddress = 0;  // host byte order
};

// Runs the whole probe. Failures to set up its socket or thread, or a
// listener that will not stop, end the server.
ProbeOutcome ProbeForOtherServer(ServerContext& context, const ProbeTimings& timings);

}  // namespace quorix::server
