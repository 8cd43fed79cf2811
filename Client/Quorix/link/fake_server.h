// A small fake server on 127.0.0.1 for the link's tests: a UDP socket where
// the client's broadcasts arrive and from which state datagrams go out, and a
// TCP listener that collects every poll answer as one byte string and
// answers the client's GETVERSION question (while it answers at all). It can
// also be gone from its port (as a server that has ended: connections are
// refused) and come back on the same port.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Client/Quorix/link/server_link.h"
#include "Platform/network/socket.h"
#include "Platform/network/wake_signal.h"

namespace quorix::client::testing {

using Bytes = std::vector<std::uint8_t>;

class FakeServer {
 public:
  FakeServer();
  ~FakeServer();

  std::uint16_t udpPort() const { return udpPort_; }
  std::uint16_t tcpPort() const { return tcpPort_; }

  // The whole environment of a real Quorix program that the test runs in
  // folder (its settings, system, data and run-time folders there, on Qt's
  // offscreen platform) and that finds this server.
  std::vector<std::string> programEnvironment(const std::string& folder) const;

  // Sends bytes as one datagram to the client's UDP port on 127.0.0.1.
  void sendTo(std::uint16_t clientPort, const Bytes& bytes);
  void sendCode(std::uint16_t clientPort, std::uint16_t code);
  // The next datagram the client sent, waiting up to timeout.
  bool nextDatagram(Bytes& out, std::chrono::milliseconds timeout = std::chrono::seconds(5),
                    std::uint16_t* sourcePort = nullptr);
  // The bytes of the next TCP connection the client opened, read to its end
  // (GETVERSION questions are answered, counted and not listed here).
  bool nextConnection(Bytes& out, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Whether GETVERSION is answered (as a running server does) or the
  // connection closed without an answer (as by a server that has gone).
  void setAnswering(bool answering) { answering_.store(answering); }
  // Gone: the listener is closed and connections to the port are refused;
  // back: it listens on the same port again. Returns once it is so.
  void setGone(bool gone);
  int versionQuestions();
  bool waitForVersionQuestions(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

 private:
  void acceptLoop();

  platform::Socket udp_;
  platform::Socket listener_;
  std::uint16_t udpPort_ = 0;
  std::uint16_t tcpPort_ = 0;
  platform::WakeSignal wake_;
  platform::WakeSignal changed_;  // raised by setGone for the acceptor
  bool gone_ = false;             // wanted, under mutex_
  bool isGone_ = false;           // done by the acceptor, under mutex_
  std::thread acceptor_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Bytes> connections_;
  std::atomic<bool> answering_{true};
  int versionQuestions_ = 0;
};

// Records what the link asks of the frame.
class RecordingUi : public LinkUi {
 public:
  struct TimerCall {
    bool set;
    int id;
    int periodMs;
  };
  void setTimer(int id, int periodMs) override;
  void killTimer(int id) override;
  void showTrayState(int iconId, const std::string& tooltip) override;

  // Waits until the tray shows iconId.
  bool waitForIcon(int iconId, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  bool waitForTimer(bool set, int id, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  int icon();
  std::string tooltip();
  std::vector<TimerCall> timers();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int icon_ = 0;
  std::string tooltip_;
  std::vector<TimerCall> timers_;
};

}  // namespace quorix::client::testing
