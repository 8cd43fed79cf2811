// One request to the running server's control socket and its reply.
#pragma once

#include <chrono>
#include <string>

#include "Server/Windows/QuorixServer/admin/control_protocol.h"

namespace quorix::server::control {

// Sends request to the socket at path and reads the reply. False with why
// when no server listens there or the exchange fails.
bool exchangeControlRequest(const std::string& path, const ControlRequest& request, ControlReply& reply,
                            std::string& why, std::chrono::milliseconds timeout = std::chrono::minutes(5));

}  // namespace quorix::server::control
