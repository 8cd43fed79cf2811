#include "Client/Quorix/pickers/active_pcs_request.h"

#include <cerrno>

#include "Client/Quorix/settings/client_log.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::client {

namespace {
int fail(int error) {
  LogError("Socket Error! Unable to Create Socket!", error);
  return 0;
}
int errorOf(const platform::NetStatus& status) {
  if (status.code == platform::NetCode::TimedOut) return ETIMEDOUT;
  if (status.code == platform::NetCode::PeerClosed) return ECONNRESET;
  return status.error != 0 ? status.error : EIO;
}
}  // namespace

int RequestActivePcs(std::uint32_t serverAddress, std::uint16_t port, std::chrono::milliseconds timeout,
                     std::string& list) {
  if (serverAddress == 0) return fail(ENETUNREACH);
  platform::Socket socket;
  platform::NetStatus status = platform::connectTcp({serverAddress, port}, timeout, socket);
  if (!status.ok()) return fail(errorOf(status));
  std::uint8_t request[2];
  storeU16(request, GET_SYS_LIST);
  if (!(status = platform::sendAll(socket, request, sizeof request, timeout)).ok()) return fail(errorOf(status));
  std::uint8_t head[6];
  if (!(status = platform::receiveExact(socket, head, sizeof head, timeout)).ok()) return fail(errorOf(status));
  const std::uint32_t length = loadU32(head + 2);
  if (loadU16(head) != GET_SYS_LIST || length == 0 || length > kMaxActivePcList) return fail(EPROTO);
  std::string text(length, '\0');
  if (!(status = platform::receiveExact(socket, text.data(), length, timeout)).ok()) return fail(errorOf(status));
  socket.close();
  list = std::move(text);
  return 1;
}

}  // namespace quorix::client
