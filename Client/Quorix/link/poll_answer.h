// Answers to the server's polls. Each answer is one new TCP connection to the
// server's request port carrying the code (and, for SYSTEM_INFO, the local
// inventory report); nothing is read back. Failures go to the client log and
// the answer is dropped: the server's next poll tries again.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace quorix::client {

// Gives the serialised inventory report of this PC. An empty result (the
// report could not be built) makes the answer carry the code alone.
class InventorySource {
 public:
  virtual ~InventorySource() = default;
  virtual std::vector<std::uint8_t> collectInventoryBuffer() = 0;
};

struct PollTarget {
  std::uint32_t serverAddress = 0;  // host order; 0 = no server, the connect fails
  std::uint16_t serverTcpPort = 6501;
  std::chrono::milliseconds timeout{30'000};
};

enum class PollResult { Sent, ConnectFailed, SendFailed, NotAPoll };

// Answers SYSTEM_INFO, STATUS_POLL or CLIENT_STATUS. The inventory is
// collected only once the connection stands.
PollResult PollReply(std::uint16_t code, const PollTarget& target, InventorySource& inventory);

}  // namespace quorix::client
