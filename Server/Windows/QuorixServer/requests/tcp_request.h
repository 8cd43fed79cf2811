// One TCP request: the accepted connection and the peer's address. The
// request thread owns it; destroying it shuts the connection down in both
// directions and closes it, which is how every request ends.
//
// A peer gets one time-out for its whole request, not one per receive: the
// first receive waits up to the time-out for the request's first byte, and
// from that byte on everything the request still has to bring must arrive
// before the same time-out has passed again. A peer that sends a byte now
// and then therefore holds its request thread no longer than one that
// sends nothing. The reply likewise has one time-out, from its first send,
// for everything the peer has to take. The server's own waits (its ready
// mark, a lock) spend the peer's time too, but bytes that had already
// arrived are taken whatever time is left.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/socket.h"

namespace quorix::server {

struct ServerContext;

struct TcpRequest {
  TcpRequest(platform::Socket accepted, std::uint32_t peer, std::chrono::milliseconds timeout);
  ~TcpRequest();
  TcpRequest(const TcpRequest&) = delete;
  TcpRequest& operator=(const TcpRequest&) = delete;

  platform::Socket socket;
  std::uint32_t peerAddress;       // host byte order
  std::string peerText;            // dotted form, for the logs
  std::uint16_t code = 0;          // the request's code once read
  std::chrono::milliseconds receiveTimeout;
  // Set by the first byte of the request, and by the first send of the reply.
  std::optional<std::chrono::steady_clock::time_point> requestDeadline;
  std::optional<std::chrono::steady_clock::time_point> replyDeadline;
};

// Receives exactly count bytes within what is left of the request's time.
// count when all arrived (and for count 0); 0 when the peer closed first;
// -1 on an error or when the time ran out (errno ETIMEDOUT).
int RecvAll(TcpRequest& request, void* buffer, std::size_t count);

// As RecvAll, appending the bytes to out as they arrive: nothing is set
// aside for bytes that are only announced. On failure out holds what came.
int RecvAppend(TcpRequest& request, std::size_t count, std::vector<std::uint8_t>& out);

// Gives the rest of the request more time: for a block whose length, within
// its cap, needs longer than the time-out over a slow link.
void ExtendRequestDeadline(TcpRequest& request, std::chrono::milliseconds extra);

// Sends all bytes within what is left of the reply's time; false when the
// send failed or timed out (errno is set).
bool SendReply(TcpRequest& request, const void* bytes, std::size_t count);

// ResultCodeReply: the request code and a u16 result, 4 bytes in one send.
// A failed send is logged (severity 19).
void SendErrorCodeToClient(ServerContext& context, TcpRequest& request, std::uint16_t code, std::uint16_t result);

// format with its first "%s" replaced by the peer's dotted address.
std::string withPeer(std::string_view format, const std::string& peer);

// Cuts a host name at its first '.', keeping only its first label.
void CutHostName(std::string& hostName);

}  // namespace quorix::server
