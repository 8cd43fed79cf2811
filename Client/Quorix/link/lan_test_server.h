// A stand-in server for the client's tests on the simulated LAN, made inside
// one PC on the real server ports: it answers CLI_FINDSERVER with
// SERVER_REPLY, sends SERVERUP every second to each client that found it
// (so the client's 25-second watchdog never runs out, however slow the
// test), and keeps every TCP connection to its request port with the
// address it came from. The same class in another PC, with answering off,
// is a stranger: it only sends what the test tells it to and listens.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/lan/lan_harness.h"
#include "Platform/socket.h"
#include "Platform/wake_signal.h"

namespace quorix::client::testing {

class LanTestServer {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // answering: answers the client's search and keeps it alive.
  LanTestServer(const lan::SimulatedLan& lan, const std::string& pc, bool answering);
  ~LanTestServer();
  LanTestServer(const LanTestServer&) = delete;
  LanTestServer& operator=(const LanTestServer&) = delete;

  bool ready() const { return udp_.valid() && listener_.valid(); }

  // Stops answering and keeping clients alive, and tells them SERVERDOWN.
  void goDown();
  // Sends bytes as one datagram to the client's UDP port (6503).
  void send(std::uint32_t client, const Bytes& bytes);
  void sendCode(std::uint32_t client, std::uint16_t code);

  // Sends STATUS_POLL (after SERVERUP when announce is set) until the client
  // answers it here; false when it does not within timeout.
  bool pollUntilAnswered(std::uint32_t client, bool announce = false,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60));
  int pollAnswers();

  // The next connection that was not a poll answer: its code and payload
  // (after the u32 length); false when none came in time or it is not laid
  // out so.
  bool next(std::uint16_t& code, Bytes& payload, std::chrono::milliseconds timeout = std::chrono::seconds(30));

 private:
  void serveDatagrams();
  void collectConnections();
  void keepAlive();

  platform::Socket udp_;
  platform::Socket listener_;
  platform::WakeSignal wake_;
  std::thread udpThread_;
  std::thread tcpThread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  bool answering_;
  std::set<std::uint32_t> clients_;
  std::deque<Bytes> connections_;
  int pollAnswers_ = 0;
};

}  // namespace quorix::client::testing
