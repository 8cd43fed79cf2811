// The discovery thread: owns the client's UDP socket (port 6503) for the life
// of the program, finds the server by broadcast, follows the server's state
// datagrams, applies its time broadcasts and answers its polls.
//
//   set-up    socket with SO_BROADCAST, own host name, bind, first broadcast;
//             a failing step is logged, waited out and retried, never the
//             end of the thread
//   search    until SERVER_REPLY, SERVERUP or SYS_TIME arrives from anyone,
//             whose sender becomes the server; the discovery-retry timer
//             re-broadcasts every 10 s meanwhile
//   serving   for ever: polls from the server are answered over TCP before
//             the next datagram is read; state datagrams go to ServerLink.
//             Which datagrams count from which address is server_trust.h's
//             rule: the server is kept while it answers, and the time is
//             taken only from it.
//   check     the server's SERVERDOWN while it is connected: the datagrams
//             are served on meanwhile; once the settle time has passed (a
//             server that really ends is gone by then) the server is asked
//             directly (server_check.h), and asked again while it is not
//             there, serverDownChecks times in all, serverDownCheckEvery
//             apart (a busy server, or a lost packet, is not given up on
//             one try). Its address takes no connection any of those
//             times: it is given up (as its SERVERDOWN says). Its address
//             takes one at any of them: the check ends there, the server
//             stays, and the SERVERDOWN is logged as refused. More
//             SERVERDOWNs during a check join it.
//   time      before its clock and zone are taken, a server that has not
//             answered since it was taken is asked directly; one that does
//             not answer is not followed (its two datagrams are read and
//             dropped). With time sync off nothing is asked.
//
// Every datagram must have its exact size: a code is 2 bytes, the time 16,
// the zone 172. A longer (truncated) or shorter datagram is ignored.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "Client/Quorix/link/poll_answer.h"
#include "Client/Quorix/link/server_check.h"
#include "Client/Quorix/link/server_link.h"
#include "Client/Quorix/link/server_trust.h"
#include "Client/Quorix/link/time_sync.h"
#include "Platform/time/clock.h"
#include "Platform/network/socket.h"
#include "Platform/network/wake_signal.h"

namespace quorix::client {

struct DiscoveryConfig {
  std::uint32_t bindAddress = 0;                 // INADDR_ANY
  std::uint16_t clientUdpPort = 6503;            // 0 picks one (tests)
  std::uint32_t broadcastAddress = 0xFFFFFFFF;   // 255.255.255.255
  std::uint16_t serverUdpPort = 6502;
  std::uint16_t serverTcpPort = 6501;
  std::chrono::milliseconds retryDelay{10'000};  // between set-up attempts
  std::chrono::milliseconds followUpTimeout{2'000};  // for the datagrams after SYS_TIME
  std::chrono::milliseconds pollTimeout{30'000};
  // After the server's SERVERDOWN: how long it has to finish going before it
  // is asked whether it is still there, how long it has to answer, and how
  // many times it is asked, how far apart, before it is given up.
  std::chrono::milliseconds serverDownSettle{2'000};
  std::chrono::milliseconds serverAnswerTimeout{3'000};
  int serverDownChecks = 3;
  std::chrono::milliseconds serverDownCheckEvery{4'000};
};

// Reads the time-sync switch when a broadcast arrives.
using TimeSyncSwitch = bool (*)();

class DiscoveryThread {
 public:
  DiscoveryThread(DiscoveryConfig config, ServerLink& link, LinkUi& ui, platform::Clock& clock,
                  InventorySource& inventory, TimeZoneSetter* zoneSetter = nullptr);
  ~DiscoveryThread();
  DiscoveryThread(const DiscoveryThread&) = delete;
  DiscoveryThread& operator=(const DiscoveryThread&) = delete;

  void start();
  // Wakes the thread and waits up to `wait` for it to end (a negative wait:
  // until it has). A poll answer under way is not woken: it ends at its own
  // time-out. True when the thread has ended; false leaves it running on the
  // link, the frame and the inventory source, which must then outlive it
  // (the program ends without taking them apart).
  bool stop(std::chrono::milliseconds wait = std::chrono::milliseconds(-1));

  // Sends a 2-byte code to the broadcast address's server port from the
  // thread's socket; nothing when the socket does not exist yet. Safe from any
  // thread (the UI thread's retry timer, the exit broadcast).
  void SendUdpCode(std::uint16_t code);

  // The bound port once the socket stands, else 0; waits up to `wait`.
  std::uint16_t boundPort(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) const;
  // The switch read at each time broadcast (default: the TimeSync setting).
  void setTimeSyncSwitch(TimeSyncSwitch timeSync) { timeSync_ = timeSync; }

 private:
  void run();
  bool setUp();
  bool waitRetry();
  // One 2-byte datagram (its code and source), waiting until the deadline
  // when one is given.
  enum class Received { Code, DeadlinePassed, Stopped };
  Received receiveCode(std::uint16_t& code, std::uint32_t& source,
                       std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
  // The next datagram from server within the follow-up time-out, into
  // buffer (size: its length, or the buffer's when it was longer); false
  // when none came or the thread is woken.
  bool receiveFollowUp(std::uint32_t server, std::span<std::uint8_t> buffer, std::size_t& size);
  // Reads the time and zone datagrams that follow SYS_TIME from server, and
  // applies them when time sync is on and the server answers.
  void timeUpdate(bool serving, std::uint32_t server);
  void serve(std::uint16_t code, std::uint32_t source);
  // Asks server directly; an answer is remembered by the link. The answer,
  // for the caller to judge.
  ServerAnswer askServer(std::uint32_t server);
  // The check that a SERVERDOWN started, once its settle time has passed.
  void finishServerDownCheck();

  DiscoveryConfig config_;
  ServerLink& link_;
  LinkUi& ui_;
  platform::Clock& clock_;
  InventorySource& inventory_;
  TimeZoneSetter* zoneSetter_;
  TimeSyncSwitch timeSync_;
  platform::WakeSignal wake_;
  std::thread thread_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;  // the bound port, the end of the thread
  platform::Socket socket_;  // created by the thread; sends use it under mutex_
  std::uint16_t boundPort_ = 0;
  bool ended_ = false;  // the thread has left run(), under mutex_
  RefusalLog refusals_;
  // A SERVERDOWN waiting for its check: the server it named, when to ask,
  // and how many times it was asked.
  struct ServerDownCheck {
    std::uint32_t server = 0;
    std::chrono::steady_clock::time_point due;
    int asked = 0;
  };
  std::optional<ServerDownCheck> serverDownCheck_;
};

}  // namespace quorix::client
