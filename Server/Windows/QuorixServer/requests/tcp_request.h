// One TCP request: the accepted connection and the peer's address. The
// request thread owns it; destroying it shuts the connection down in both
// directions and closes it, which is how every request ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
};

// Receives exactly count bytes within the request's receive time-out.
// count when all arrived (and for count 0); 0 when the peer closed first;
// -1 on an error or when the time ran out.
int RecvAll(TcpRequest& request, void* buffer, std::size_t count);

// Sends all bytes; false when the send failed or timed out (errno is set).
bool SendReply(TcpRequest& request, const void* bytes, std::size_t count);

// ResultCodeReply: the request code and a u16 result, 4 bytes in one send.
// A failed send is logged (severity 19).
void SendErrorCodeToClient(ServerContext& context, TcpRequest& request, std::uint16_t code, std::uint16_t result);

// format with its first "%s" replaced by the peer's dotted address.
std::string withPeer(std::string_view format, const std::string& peer);

// Cuts a host name at its first '.', keeping only its first label.
void CutHostName(std::string& hostName);

}  // namespace quorix::server
