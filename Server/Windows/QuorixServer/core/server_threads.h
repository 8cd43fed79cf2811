// Starting the server's long-lived threads. A thread that cannot be started
// ends the server (severity 18) after "CreateThread() failed for <name>".
#pragma once

#include <string>
#include <system_error>
#include <utility>

#include "Server/Windows/QuorixServer/core/fatal_exit.h"

namespace quorix::server {

// Works for std::thread and std::jthread alike.
template <typename Thread, typename Body>
void startServerThread(ServerContext& context, Thread& thread, const char* name, Body&& body) {
  try {
    thread = Thread(std::forward<Body>(body));
  } catch (const std::system_error& error) {
    ReportFailure(context, "StartServer", std::string("CreateThread() failed for ") + name, "", kSeverityFatalSetup,
                  error.code().value());
  }
}

}  // namespace quorix::server
