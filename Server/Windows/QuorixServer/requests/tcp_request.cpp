#include "Server/Windows/QuorixServer/requests/tcp_request.h"

#include <algorithm>
#include <cerrno>

#include "Common/byte_codec.h"
#include "Platform/network/tcp_stream.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"

namespace quorix::server {

platform::ProgressLimits requestProgressLimits(std::chrono::milliseconds timeout) {
  return {.silence = timeout, .grace = timeout, .slowestBytesPerSecond = kSlowestRequestRate};
}

TcpRequest::TcpRequest(platform::Socket accepted, std::uint32_t peer, std::chrono::milliseconds timeout,
                       ArrivalBudget* budget)
    : socket(std::move(accepted)),
      peerAddress(peer),
      peerText(platform::formatDotted(peer)),
      receiveTimeout(timeout),
      progress(requestProgressLimits(timeout)),
      arrival(budget) {}

TcpRequest::~TcpRequest() { socket.shutdownAndClose(); }

namespace {

using Clock = std::chrono::steady_clock;

// What is left until deadline, never below zero (a send with no time left
// still hands the socket what it takes at once).
std::chrono::milliseconds timeLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

int receiveResult(const platform::NetStatus& status, std::size_t count) {
  if (status.ok()) return static_cast<int>(count);
  if (status.code == platform::NetCode::PeerClosed) return 0;
  errno = status.error;
  return -1;
}

}  // namespace

int RecvAll(TcpRequest& request, void* buffer, std::size_t count) {
  if (count == 0) return 0;
  return receiveResult(platform::receiveExact(request.socket, buffer, count, request.progress), count);
}

int RecvAppend(TcpRequest& request, std::size_t count, std::vector<std::uint8_t>& out) {
  if (count == 0) return 0;
  std::size_t left = count;
  while (left > 0) {
    // One piece at a time, the buffer grown for it first (doubling, never
    // past what was announced) and the growth counted before it is made.
    const std::size_t piece = std::min(left, platform::kReceivePiece);
    if (out.capacity() - out.size() < piece) {
      const std::size_t capacity = out.size() + std::min(left, std::max(piece, out.size()));
      if (!request.arrival.grow(capacity - out.capacity())) {
        errno = ENOBUFS;
        return -1;
      }
      out.reserve(capacity);
    }
    const platform::NetStatus status = platform::receiveAppending(request.socket, piece, request.progress, out);
    if (!status.ok()) return receiveResult(status, count);
    left -= piece;
  }
  return static_cast<int>(count);
}

bool SendReply(TcpRequest& request, const void* bytes, std::size_t count) {
  if (!request.replyDeadline) request.replyDeadline = Clock::now() + request.receiveTimeout;
  const platform::NetStatus status = platform::sendAll(request.socket, bytes, count, timeLeft(*request.replyDeadline));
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
