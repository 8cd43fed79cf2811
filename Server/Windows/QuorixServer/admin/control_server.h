// The control socket of a running server: a local socket in the run-time
// directory, readable and writable by the server's user only, served on a
// thread of its own. Each connection carries one request and its reply;
// connections from another user (root aside) are closed unanswered.
#pragma once

#include <string>
#include <thread>

#include "Platform/network/socket.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/admin/control_commands.h"

namespace quorix::server {

struct ServerContext;

class ControlServer {
 public:
  // The context must outlive the server.
  ControlServer(ServerContext& context, ControlHooks hooks) : context_(context), hooks_(std::move(hooks)) {}
  ~ControlServer() { stop(); }
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Listens on path and starts serving. False (logged, nothing started)
  // when the socket cannot be made: the server then runs without it.
  bool start(const std::string& path = controlSocketPath());
  // Ends the thread and removes the socket file; safe more than once.
  void stop();

 private:
  void run();
  void serve(platform::Socket& connection);

  ServerContext& context_;
  ControlHooks hooks_;
  platform::Socket listener_;
  platform::WakeSignal wake_;
  std::string path_;
  std::thread thread_;
};

}  // namespace quorix::server
