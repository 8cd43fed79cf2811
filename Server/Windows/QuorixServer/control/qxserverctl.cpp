// qxserverctl: the tray menu of a running QuorixServer on the command line,
// for servers without a desktop. It talks to the server over the server's
// control socket, which only the server's own user (and root) may use.
// Exit status: 0 done, 1 refused or failed, 2 wrong use or no server.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "Platform/processes/terminal.h"
#include "Server/Windows/QuorixServer/control/control_exchange.h"
#include "Server/Windows/QuorixServer/control/control_options.h"

int main(int argc, char** argv) {
  using namespace quorix::server;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  std::vector<std::string> passwordLines;
  if (control::needsPasswordLines(arguments)) {
    // On a terminal each password is asked for and not shown as it is typed.
    const bool terminal = quorix::platform::isTerminal(0);
    const char* prompts[] = {"Current Password: ", "New Password: ", "Confirm New Password: "};
    std::string line;
    for (const char* prompt : prompts) {
      if (terminal) {
        std::fputs(prompt, stderr);
        (void)quorix::platform::setTerminalEcho(0, false);
      }
      const bool read = static_cast<bool>(std::getline(std::cin, line));
      if (terminal) {
        (void)quorix::platform::setTerminalEcho(0, true);
        std::fputs("\n", stderr);
      }
      if (!read) break;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      passwordLines.push_back(line);
    }
  }
  ControlRequest request;
  std::string error;
  if (!control::parseControlArguments(arguments, passwordLines, request, error)) {
    std::fprintf(stderr, "qxserverctl: %s\n%s", error.c_str(), control::kUsage);
    return 2;
  }
  ControlReply reply;
  if (!control::exchangeControlRequest(controlSocketPath(), request, reply, error)) {
    std::fprintf(stderr, "qxserverctl: %s\n", error.c_str());
    return 2;
  }
  for (const std::string& line : reply.lines) std::fprintf(reply.done ? stdout : stderr, "%s\n", line.c_str());
  return reply.done ? 0 : 1;
}
