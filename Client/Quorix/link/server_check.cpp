#include "Client/Quorix/link/server_check.h"

#include <algorithm>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::client {

ServerAnswer askServerDirectly(platform::Ipv4Endpoint server, std::chrono::milliseconds timeout) {
  // One deadline for the whole question: connect, send and answer.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const auto left = [&deadline] {
    return std::max(std::chrono::milliseconds(1), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      deadline - std::chrono::steady_clock::now()));
  };
  platform::Socket socket;
  if (!platform::connectTcp(server, timeout, socket).ok()) return ServerAnswer::NoAnswer;
  std::uint8_t code[2];
  storeU16(code, GETVERSION);
  // Taken: from here on the server is there, whatever it answers.
  if (!platform::sendAll(socket, code, sizeof code, left()).ok()) return ServerAnswer::Accepted;
  std::uint8_t answer[sizeof kServerVersionBytes];
  const platform::NetStatus got = platform::receiveExact(socket, answer, sizeof answer, left());
  socket.shutdownAndClose();
  if (!got.ok()) return ServerAnswer::Accepted;
  return std::equal(std::begin(answer), std::end(answer), std::begin(kServerVersionBytes)) ? ServerAnswer::Answered
                                                                                           : ServerAnswer::WrongAnswer;
}

}  // namespace quorix::client
