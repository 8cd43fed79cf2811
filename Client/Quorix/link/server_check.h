// Asking the server directly whether it is there. A datagram may carry any
// source address, so a SERVERDOWN or a time broadcast "from the server"
// proves nothing; an answer on a connection of the client's own to the
// server's address does. The question is the lightest request the server
// answers: GETVERSION, answered with the two bytes 00 01 and the end of the
// connection.
#pragma once

#include <chrono>

#include "Platform/socket.h"

namespace quorix::client {

enum class ServerAnswer {
  Answered,     // the two version bytes came back
  NoAnswer,     // refused, silent until the time-out, or closed early
  WrongAnswer,  // something answered, but not with the version bytes
};

// Connects to server (its request port), sends GETVERSION and reads the
// answer, all within timeout.
ServerAnswer askServerDirectly(platform::Ipv4Endpoint server, std::chrono::milliseconds timeout);

}  // namespace quorix::client
