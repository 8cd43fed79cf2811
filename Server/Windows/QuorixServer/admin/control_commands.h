// What the control socket does with a request: the same actions the tray's
// menu and dialogs call, their boxes turned into the reply's lines.
#pragma once

#include <functional>

#include "Server/Windows/QuorixServer/admin/control_protocol.h"

namespace quorix::server {

struct ServerContext;

// What the program lends the control socket.
struct ControlHooks {
  // Runs the Exit sequence and ends the program; called once the reply to
  // Exit has gone out.
  std::function<void()> exit;
};

struct ControlOutcome {
  ControlReply reply;
  bool exitAfterReply = false;
};

ControlOutcome executeControlRequest(ServerContext& context, const ControlRequest& request);

}  // namespace quorix::server
