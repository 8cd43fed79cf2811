#include "Server/Windows/QuorixServer/requests/tcp_request.h"

#include <cerrno>

#include "Common/byte_codec.h"
#include "Platform/tcp_stream.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"

namespace quorix::server {

TcpRequest::TcpRequest(platform::Socket accepted, std::uint32_t peer, std::chrono::milliseconds timeout)
    : socket(std::move(accepted)), peerAddress(peer), peerText(platform::formatDotted(peer)), receiveTimeout(timeout) {}

TcpRequest::~TcpRequest() { socket.shutdownAndClose(); }

int RecvAll(TcpRequest& request, void* buffer, std::size_t count) {
  if (count == 0) return 0;
  const platform::NetStatus status = platform::receiveExact(request.socket, buffer, count, request.receiveTimeout);
  if (status.ok()) return static_cast<int>(count);
  if (status.code == platform::NetCode::PeerClosed) return 0;
  errno = status.error;
  return -1;
}

bool SendReply(TcpRequest& request, const void* bytes, std::size_t count) {
  const platform::NetStatus status = platform::sendAll(request.socket, bytes, count, request.receiveTimeout);
  if (!status.ok()) errno = status.error;
  return status.ok();
}

void SendErrorCodeToClient(ServerContext& context, TcpRequest& request, std::uint16_t code, std::uint16_t result) {
  std::uint8_t reply[4];
  storeU16(reply, code);
  storeU16(reply + 2, result);
  if (!SendReply(request, reply, sizeof reply)) {
    ReportFailure(context, "SendErrorCodeToClient", "Unable to send error code to the client", request.peerText,
                  kSeverityAbandon, errno);
  }
}

std::string withPeer(std::string_view format, const std::string& peer) {
  std::string text(format);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, peer);
  return text;
}

void CutHostName(std::string& hostName) {
  const std::size_t dot = hostName.find('.');
  if (dot != std::string::npos) hostName.erase(dot);
}

}  // namespace quorix::server
