// The dispatch of TCP requests: reads the 2-byte code of a connection and
// serves it as the code's route says, one request per connection.
//
// A route tells how the code treats the ready mark (not consulted, waits for
// it, or dropped while it is missing), whether it needs a real peer address,
// which request line goes to client.log, which handler serves it, and
// whether it can be served at once: a request that, once its few bytes are
// there, waits for nothing (no peer, lock held for long, network or name
// look-up) and whose reply, if any, is a few bytes a fresh connection
// always takes. Those are answered even while every request worker is
// busy (status_desk.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Server/Windows/QuorixServer/requests/tcp_request.h"

namespace quorix::server {

struct ServerContext;

enum class Readiness { NotConsulted, Waits, Dropped };

using RequestHandler = void (*)(ServerContext& context, TcpRequest& request);

// A route's atOnce for a request served by a worker only.
inline constexpr int kWorkerOnly = -1;

struct RequestRoute {
  std::uint16_t code;
  Readiness readiness;
  bool needsAddress;
  const char* requestLine;         // client.log text with %s for the peer; null for none
  const char* requestLineFunction; // the name the request line carries
  const char* invalidAddressLine;  // error.log text when the peer is 0.0.0.0; null for none
  RequestHandler serve;
  // The bytes after the code that must be there for the request to be
  // served at once; kWorkerOnly when it is not served so.
  int atOnce = kWorkerOnly;
};

// The route of a code; null for a code the server does not serve.
const RequestRoute* findRoute(std::uint16_t code);

// Whether a connection whose first `arrived` bytes are there (code first)
// can be served at once now, with the server ready or not.
enum class AtOnce { Serve, NeedsMoreBytes, WorkerOnly };
AtOnce servableAtOnce(const std::uint8_t* bytes, std::size_t arrived, bool ready);

// error.log "Request 0x<code> abandoned: <what>" with the peer: a handler
// of the request threw (the worker pool caught it; the server goes on).
void ReportFailedRequest(ServerContext& context, const TcpRequest& request, const char* what);

// Serves one connection from its code to its reply. The connection is
// closed when the request object is destroyed by the caller.
void PerformActionOnRequest(ServerContext& context, TcpRequest& request);

}  // namespace quorix::server
