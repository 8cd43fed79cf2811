// A stand-in server for the client's tests on the simulated LAN, made inside
// one PC on the real server ports: it answers CLI_FINDSERVER with
// SERVER_REPLY, sends SERVERUP every second to each client that found it
// (so the client's 25-second watchdog never runs out, however slow the
// test), answers GETVERSION, and keeps every other TCP connection to its
// request port. The same class in another PC, with answering off, is a
// stranger: it only sends what the test tells it to, listens, and answers
// no question. A stranger may also forge datagrams with another PC's
// address as their source (forgeAddress).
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
#include "Platform/network/socket.h"
#include "Platform/network/wake_signal.h"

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

  // Stops answering (GETVERSION included) and keeping clients alive, closes
  // its request port (connections to it are refused from then on, as to a
  // server that has ended), and tells them SERVERDOWN.
  void goDown();
  // Sends bytes as one datagram to the client's UDP port (6503).
  void send(std::uint32_t client, const Bytes& bytes);
  void sendCode(std::uint32_t client, std::uint16_t code);

  // Makes this PC able to send datagrams whose source is address (another
  // PC's), as a forger on the LAN does: the address is added to its
  // loopback device, and the PC told never to answer or announce it on the
  // LAN, so the other PCs still reach its owner. False when that failed.
  bool forgeAddress(std::uint32_t address);
  // Sends a 2-byte code to the client's UDP port from the forged address.
  void sendForgedCode(std::uint32_t client, std::uint16_t code);
  // Connects from this PC to the client's message socket (6504) and sends
  // bytes; false when the client does not take them.
  bool sendToMessageSocket(std::uint32_t client, const Bytes& bytes);

  // Sends STATUS_POLL (after SERVERUP when announce is set) until the client
  // answers it here; false when it does not within timeout.
  bool pollUntilAnswered(std::uint32_t client, bool announce = false,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60));
  int pollAnswers();
  // GETVERSION questions received (answered or not).
  int versionQuestions();

  // The next connection that was not a poll answer: its code and payload
  // (after the u32 length); false when none came in time or it is not laid
  // out so.
  bool next(std::uint16_t& code, Bytes& payload, std::chrono::milliseconds timeout = std::chrono::seconds(30));

 private:
  void serveDatagrams();
  void collectConnections();
  void collectUntilClosing();
  void keepAlive();

  const lan::SimulatedLan& lan_;
  std::string pc_;
  platform::Socket udp_;
  platform::Socket forged_;
  platform::Socket listener_;
  platform::WakeSignal wake_;
  platform::WakeSignal closing_;  // raised by goDown for the connection thread
  bool listenerClosed_ = false;   // under mutex_
  std::thread udpThread_;
  std::thread tcpThread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  bool answering_;
  std::set<std::uint32_t> clients_;
  std::deque<Bytes> connections_;
  int pollAnswers_ = 0;
  int versionQuestions_ = 0;
};

}  // namespace quorix::client::testing
