// Listening TCP sockets and accept(). Accept tells errors that only concern
// one incoming connection (or a passing shortage) from errors that mean the
// listener itself is broken, so a server can log the first kind and go on.
#pragma once

#include "Platform/network/socket.h"

namespace quorix::platform {

// The largest backlog the system takes (SOMAXCONN).
extern const int kMaxListenBacklog;

// A non-blocking listener bound to local with SO_REUSEADDR (port 0 picks
// one). Each step's failure is reported separately so callers can log it.
enum class ListenStep { Socket, Bind, Listen };
NetStatus openListener(Ipv4Endpoint local, int backlog, Socket& out, ListenStep* failedStep = nullptr);

// Calls listen() again on an already bound socket (for callers that retry).
NetStatus listenAgain(const Socket& listener, int backlog);

enum class AcceptCode {
  Accepted,     // out holds a blocking, close-on-exec connection
  NoneWaiting,  // nothing to accept right now
  Transient,    // this connection failed or resources ran short: log, go on
  Fatal,        // the listener is unusable
};

AcceptCode acceptConnection(const Socket& listener, Socket& out, Ipv4Endpoint& peer, int& error);

// True for the errno values of accept() that do not make the listener unusable.
bool isTransientAcceptError(int error);
// True for the transient errors that mean the process ran out of something,
// after which a caller should pause briefly instead of retrying at once.
bool isResourceShortage(int error);

}  // namespace quorix::platform
