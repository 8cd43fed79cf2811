// What the tests of the real server on the simulated LAN share: the client
// port of a PC and the codes it receives, the server program started in a PC and waited for until it
// serves, and one TCP exchange with it.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/network/wake_signal.h"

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

// Reads datagrams from the port until one is the 2-byte code; false when
// none came within the timeout.
inline bool receiveCode(const platform::Socket& port, std::uint16_t code, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || platform::waitReadable(port.fd(), nullptr, left) != platform::WaitOutcome::Readable) {
      return false;
    }
    std::uint8_t bytes[512];
    platform::ReceivedDatagram datagram;
    if (platform::receiveDatagram(port, bytes, datagram).ok() && datagram.size == 2 && loadU16(bytes) == code) {
      return true;
    }
  }
}

// How a test starts QuorixServer in a PC.
struct LanServerOptions {
  // Holds the server's system directory (sys), data root (data) and run-time
  // folder (run), and is its working folder; made when missing. Empty means
  // lanServerFolder() of the PC.
  std::string folder;
  // More "NAME=value" entries for the program's environment.
  std::vector<std::string> environment;
  // Waits until the server serves. A start that should end at once (a second
  // server) does not wait.
  bool awaitServing = true;
  std::chrono::milliseconds timeout{20'000};
};

// "<the LAN's work folder>/<pc>".
std::string lanServerFolder(const lan::SimulatedLan& lan, const std::string& pc);

// Starts the real QuorixServer program in the PC with its roots under the
// folder and, unless told not to, waits until it serves: until its server.log
// holds one more "Server is UP - " line than before the start (so a restart
// in the same folder waits for its own). Null, with why, when it cannot start,
// ends before it serves or does not serve in time (it is ended then).
std::unique_ptr<lan::LanProcess> startLanServer(lan::SimulatedLan& lan, const std::string& pc, std::string& why,
                                                const LanServerOptions& options = {});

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
