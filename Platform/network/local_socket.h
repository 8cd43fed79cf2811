// Local stream sockets (AF_UNIX) for a program's control channel on this
// machine. The listener's socket file is readable and writable by its owner
// only, and every accepted connection tells the user id of its peer, so the
// program can refuse anyone but its own user (and root).
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>

#include "Platform/network/socket.h"

namespace quorix::platform {

// The longest socket path the system takes (sun_path less its terminator).
extern const std::size_t kMaxLocalSocketPath;

// Listens on path. The folder that holds it is created when missing (mode
// 0700); a socket file left there by an earlier run is removed first, any
// other file of that name is refused (AlreadyExists as EEXIST). The socket
// file is made 0600 before the first connection can be accepted. The
// listener is non-blocking and close-on-exec.
NetStatus openLocalListener(const std::string& path, Socket& out);

// Accepts one waiting connection (blocking, close-on-exec) and the user id
// of its peer. TimedOut (EAGAIN) when nothing waits.
NetStatus acceptLocalConnection(const Socket& listener, Socket& out, uid_t& peerUser);

// Connects to the listener at path within the time-out.
NetStatus connectLocal(const std::string& path, std::chrono::milliseconds timeout, Socket& out);

// This process's effective user id.
uid_t currentUserId();

}  // namespace quorix::platform
