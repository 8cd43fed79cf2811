// One TCP request: the accepted connection and the peer's address. The
// request thread owns it; destroying it shuts the connection down in both
// directions and closes it, which is how every request ends.
//
// A request's time follows its progress (Platform/network/transfer_progress.h), not a
// total fixed by what it announces: the first byte must come within the
// time-out, every later byte within the time-out of the one before, and once
// the request has waited for its peer longer than the time-out in all, its
// bytes must average at least kSlowestRequestRate over the time waited. A
// large note over a slow link therefore arrives, while a peer that sends a
// byte now and then is closed after about the time-out, whatever it
// announced. The server's own waits (its ready mark, a lock) do not count
// against the peer, and bytes that had already arrived are always taken. The
// reply has one time-out, from its first send, for everything the peer has
// to take.
//
// What a request's buffers grow to while its bytes arrive is counted in
// the arrival budget of its server (arrival_budget.h), when it has one;
// the request gives it back when it ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/network/socket.h"
#include "Platform/network/transfer_progress.h"
#include "Server/Windows/QuorixServer/requests/arrival_budget.h"

namespace quorix::server {

struct ServerContext;

// The least average rate, in bytes a second, of a request that has waited
// for its peer longer than its time-out: a tenth of a slow link's.
inline constexpr std::uint64_t kSlowestRequestRate = 8 * 1024;

// The progress limits of a request whose time-out is timeout.
platform::ProgressLimits requestProgressLimits(std::chrono::milliseconds timeout);

struct TcpRequest {
  // budget: where the memory its arriving bytes take is counted (none: not counted).
  TcpRequest(platform::Socket accepted, std::uint32_t peer, std::chrono::milliseconds timeout,
             ArrivalBudget* budget = nullptr);
  ~TcpRequest();
  TcpRequest(const TcpRequest&) = delete;
  TcpRequest& operator=(const TcpRequest&) = delete;

  platform::Socket socket;
  std::uint32_t peerAddress;       // host byte order
  std::string peerText;            // dotted form, for the logs
  std::uint16_t code = 0;          // the request's code once read
  std::chrono::milliseconds receiveTimeout;
  // The bytes received so far and the time spent waiting for them.
  platform::TransferProgress progress;
  // Set by the first send of the reply.
  std::optional<std::chrono::steady_clock::time_point> replyDeadline;
  // The memory its buffers took while its bytes arrived.
  ArrivalHold arrival;
};

// Receives exactly count bytes as the request's progress allows. count when
// all arrived (and for count 0); 0 when the peer closed first; -1 on an
// error or when the peer fell silent or too slow (errno ETIMEDOUT).
int RecvAll(TcpRequest& request, void* buffer, std::size_t count);

// As RecvAll, appending the bytes to out as they arrive: nothing is set
// aside for bytes that are only announced, and each growth of out is first
// counted against the request's arrival budget. On failure out holds what
// came; -1 with errno ENOBUFS when the budget refused the growth.
int RecvAppend(TcpRequest& request, std::size_t count, std::vector<std::uint8_t>& out);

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
