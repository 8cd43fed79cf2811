// Asking the server directly whether it is there. A datagram may carry any
// source address, so a SERVERDOWN or a time broadcast "from the server"
// proves nothing; a connection of the client's own to the server's address
// does. The question is the lightest request the server answers:
// GETVERSION, answered with the two bytes 00 01 and the end of the
// connection. A server whose every request thread is busy may take the
// connection and answer late: a connection taken at the server's address
// already says that the server is there (a server that has gone refuses
// it, or lets it time out), while only the version bytes say that it
// answers.
#pragma once

#include <chrono>

#include "Platform/network/socket.h"

namespace quorix::client {

enum class ServerAnswer {
  Answered,     // the two version bytes came back
  Accepted,     // the connection was taken, but no answer came in time (or it closed early)
  NoAnswer,     // refused, or not taken within the time-out
  WrongAnswer,  // something answered, but not with the version bytes
};

// Whether the answer shows a server there: it took the connection.
inline bool serverIsThere(ServerAnswer answer) { return answer != ServerAnswer::NoAnswer; }

// Connects to server (its request port), sends GETVERSION and reads the
// answer, all within timeout.
ServerAnswer askServerDirectly(platform::Ipv4Endpoint server, std::chrono::milliseconds timeout);

}  // namespace quorix::client
