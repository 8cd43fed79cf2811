#include "Server/Windows/QuorixServer/control/control_exchange.h"

#include <cstring>

#include "Platform/network/local_socket.h"

namespace quorix::server::control {

bool exchangeControlRequest(const std::string& path, const ControlRequest& request, ControlReply& reply,
                            std::string& why, std::chrono::milliseconds timeout) {
  std::vector<std::uint8_t> body;
  if (!encodeControlRequest(request, body)) {
    why = "a text is longer than 65,535 bytes";
    return false;
  }
  platform::Socket socket;
  const platform::NetStatus connected = platform::connectLocal(path, std::chrono::seconds(5), socket);
  if (!connected.ok()) {
    why = "no QuorixServer answers at " + path + " (" + std::strerror(connected.error) + ")";
    return false;
  }
  // A move of the database copies every file before it answers.
  std::vector<std::uint8_t> answer;
  if (!sendControlFrame(socket, body, timeout) || !receiveControlFrame(socket, answer, timeout)) {
    why = "QuorixServer did not answer";
    return false;
  }
  const ControlDecode decoded = decodeControlReply(answer, reply);
  if (decoded != ControlDecode::Ok) {
    why = std::string("QuorixServer's answer is damaged: ") + describe(decoded);
    return false;
  }
  return true;
}

}  // namespace quorix::server::control
