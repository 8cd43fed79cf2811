// A note delivery that hangs, for tests of how the server ends while a
// request still works: a note from pc1 to pc2, whose message socket takes
// the connection into its queue and never reads it, with a body far larger
// than the connection's buffers hold. The server's delivery then waits
// until its send time-out (20 s here), or until pc2 goes away.
#pragma once

#include <chrono>
#include <cstdint>

#include "Platform/network/socket.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"

namespace quorix::server::testing {

class HangingDelivery {
 public:
  // Lists pc1 and pc2 in the context of a server that listens on serverPort
  // of 127.0.0.1; the context must outlive this.
  HangingDelivery(ServerContext& context, std::uint16_t serverPort);
  ~HangingDelivery();
  HangingDelivery(const HangingDelivery&) = delete;
  HangingDelivery& operator=(const HangingDelivery&) = delete;

  // Sends the note and returns true once the server is delivering it (pc2's
  // queue holds the connection); false when that does not happen in time.
  bool start(std::chrono::milliseconds within);
  // pc2 goes away: the connection in its queue is refused, and the
  // delivery fails at once.
  void release();

 private:
  TestPcs pcs_;
  std::uint16_t serverPort_;
  platform::Socket silent_;  // pc2's message socket: listens, never accepts
  platform::Socket sender_;
};

}  // namespace quorix::server::testing
