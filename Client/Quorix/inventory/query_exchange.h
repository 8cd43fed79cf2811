// One query exchange with the server: a TCP connection to its request port,
// QUERY_REQUEST with the u32 length and the buffer, then QUERY_RESULT (u16
// length and the ";"-joined names) or QUERY_FAILED, the server's word that it
// could not run the query.
//
// Every step has a deadline, so a silent server fails the exchange instead
// of blocking the caller for ever. Every failure appends its message and the
// system error number to the client log; the connection is always shut down
// and closed, whatever the outcome.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "Client/Quorix/inventory/server_target.h"
#include "Common/wire_codes.h"
#include "Platform/network/socket.h"

namespace quorix::client {

using QueryTarget = ServerTarget;

// The server as discovery recorded it, on the request port.
inline QueryTarget CurrentServerQueryTarget() { return CurrentServerTarget(); }

enum class QueryExchangeResult {
  Answered,       // QUERY_RESULT or QUERY_FAILED arrived
  SocketFailed,   // no socket could be made
  ConnectFailed,  // no connection (no server known, refused, timed out)
  SendFailed,     // part of the request may have gone
  ReceiveFailed,  // the reply was cut short or did not come in time
  UnknownReply,   // a reply code other than QUERY_RESULT and QUERY_FAILED
};

const char* describe(QueryExchangeResult result);

// What an answered exchange brought back: the text of QUERY_RESULT (possibly
// empty: no PC matched), or no text for QUERY_FAILED (the query failed on the
// server).
struct QueryAnswer {
  bool hasText = false;
  std::string text;
};

// Reads the server's answer once the request went out, each field within
// the time-out; answer is filled only when the result is Answered. The
// caller closes the socket.
QueryExchangeResult ReceiveQueryAnswer(const platform::Socket& socket, std::chrono::milliseconds timeout,
                                       QueryAnswer& answer);

// Sends the buffer and reads the answer. answer is reset at entry and filled
// only when the result is Answered.
QueryExchangeResult SendQuery(const QueryTarget& target, std::span<const std::uint8_t> buffer,
                              QueryAnswer& answer);

}  // namespace quorix::client
