// What the tests of the real server on the simulated LAN share: the client
// port of a PC, the server program started in a PC, and one TCP exchange
// with it.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/wire_codes.h"
#include "Platform/datagram.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/tcp_stream.h"

namespace quorix::server::testing {

// A datagram socket on the client port (6503) of a PC, with SO_BROADCAST;
// invalid when it cannot be opened.
inline platform::Socket openClientPort(const lan::SimulatedLan& lan, const std::string& pc) {
  return lan.runIn(pc, [] {
    platform::Socket socket;
    (void)platform::openDatagramSocket({platform::kAnyAddress, kClientUdpPort}, true, socket);
    return socket;
  });
}

// Starts the server program in a PC with its system directory, data root
// and run-time folder under folder (made the working folder too).
inline std::unique_ptr<lan::LanProcess> startServerProgram(lan::SimulatedLan& lan, const std::string& pc,
                                                           const std::string& binary, const std::string& folder) {
  return lan.start(pc, {binary},
                   {"QUORIX_SYSTEM_DIR=" + folder + "/sys", "QUORIX_DATA_ROOT=" + folder + "/data",
                    "QUORIX_RUNTIME_DIR=" + folder + "/run"},
                   folder);
}

// One request from a PC to the server's request port: sends the bytes,
// ends its side, returns the whole reply; {0xEE} when it cannot connect.
inline std::vector<std::uint8_t> exchangeWithServer(const lan::SimulatedLan& lan, const std::string& serverPc,
                                                    const std::string& pc, const std::vector<std::uint8_t>& request) {
  using namespace std::chrono_literals;
  const std::uint32_t server = lan.pc(serverPc).address;
  platform::Socket socket = lan.runIn(pc, [server] {
    platform::Socket s;
    (void)platform::connectTcp({server, kServerTcpPort}, 3000ms, s);
    return s;
  });
  if (!socket.valid()) return {0xEE};
  (void)platform::sendAll(socket, request.data(), request.size(), 10'000ms);
  ::shutdown(socket.fd(), SHUT_WR);
  std::vector<std::uint8_t> reply;
  std::uint8_t byte = 0;
  while (platform::receiveExact(socket, &byte, 1, 10'000ms).ok()) reply.push_back(byte);
  return reply;
}

}  // namespace quorix::server::testing
