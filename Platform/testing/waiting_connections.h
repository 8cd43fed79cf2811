// Whether a connection of this machine to 127.0.0.1:port is still waiting
// for its peer to take it (its SYN sent and not answered, as a listener
// whose queue is full leaves it), as the kernel lists its connections: for
// the tests that hold a client at its connect and must know it is there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace quorix::testing {

inline bool connectionWaitingToBeTaken(std::uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    if (fields >> slot >> local >> remote >> state && remote == wanted && state == "02") return true;
  }
  return false;
}

}  // namespace quorix::testing
