#include "Client/Quorix/link/poll_answer.h"

#include "Client/Quorix/settings/client_log.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::client {
namespace {

bool sendBytes(const platform::Socket& socket, const std::vector<std::uint8_t>& bytes,
               std::chrono::milliseconds timeout) {
  if (bytes.empty()) return true;
  const platform::NetStatus status = platform::sendAll(socket, bytes.data(), bytes.size(), timeout);
  if (!status.ok()) LogError("Socket Error! Unable to send!", status.error);
  return status.ok();
}

}  // namespace

PollResult PollReply(std::uint16_t code, const PollTarget& target, InventorySource& inventory) {
  if (code != SYSTEM_INFO && code != STATUS_POLL && code != CLIENT_STATUS) return PollResult::NotAPoll;
  // The inventory is collected before the connection is made, so the
  // server never waits on an open connection for it however long the
  // collection takes; the answer then leaves whole in one send (one
  // segment for the network to carry and one wake-up of the server where
  // two sends would cost two).
  ByteWriter answer;
  answer.writeU16(code);
  if (code == STATUS_POLL) answer.writeU16(CLIENT_ALIVE);
  if (code == SYSTEM_INFO) {
    const std::vector<std::uint8_t> buffer = inventory.collectInventoryBuffer();
    answer.writeBytes(buffer.data(), buffer.size());
  }
  platform::Socket socket;
  const platform::NetStatus connected =
      platform::connectTcp({target.serverAddress, target.serverTcpPort}, target.timeout, socket);
  if (!connected.ok()) {
    LogError("Socket Error! Unable to Connect!", connected.error);
    return PollResult::ConnectFailed;
  }
  const bool sent = sendBytes(socket, answer.bytes(), target.timeout);
  socket.shutdownAndClose();
  return sent ? PollResult::Sent : PollResult::SendFailed;
}

}  // namespace quorix::client
