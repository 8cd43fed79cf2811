// Who the client listens to. The client takes as its server the machine that
// answered its search, and keeps it while it answers:
//
//   search    SERVER_REPLY, SERVERUP or SYS_TIME from anyone ends the search
//             and makes the sender the server; every other datagram is
//             dropped and moves nothing
//   serving   polls, SERVERDOWN and time broadcasts count only from the
//             server's address; SERVER_REPLY and SERVERUP from another
//             address are taken only once the server has gone (its
//             SERVERDOWN, or the watchdog), never while it is connected
//
// The orders of the message socket (copy-and-execute, backup) count only
// from the connected server's address (ServerLink::isConnectedServer).
//
// Everything refused for coming from the wrong address goes to the client
// log: a datagram once per sender and kind (servers and strangers repeat
// their datagrams every few seconds), an order each time. The lines of
// refusals are capped, so a stranger who repeats himself cannot fill the
// disk.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace quorix::client {

enum class DatagramVerdict {
  Act,         // from the server: act on it
  TakeAndAct,  // a new server: take the sender as the server, then act
  Refuse,      // not from the server: dropped and logged
  Ignore,      // dropped without a word (not a code for the client, or a
               // poll from the server while it counts as gone)
};

// A 2-byte datagram during the search.
DatagramVerdict judgeSearchDatagram(std::uint16_t code);

// A 2-byte datagram after the search. server is the address taken last (host
// order); connected tells whether it still counts as alive.
DatagramVerdict judgeServingDatagram(std::uint16_t code, std::uint32_t source, std::uint32_t server,
                                     bool connected);

// What the client log calls a refused datagram or order: the code's name
// for a datagram, "Remote install order" and "Backup request" for the two
// orders, and kTimeDatagramName for the two datagrams that follow SYS_TIME.
inline constexpr const char* kTimeDatagramName = "Time datagram";
const char* requestName(std::uint16_t code);

// "<what> from <a.b.c.d> refused: not the server" (address in host order).
std::string refusalText(const char* what, std::uint32_t source);

// Writes the refusal lines of one listener. At most kMaxLines are written;
// then one last line says that further refusals go unlogged, so a flood of
// refused requests, or of forged senders, costs neither memory nor disk.
class RefusalLog {
 public:
  static constexpr std::size_t kMaxLines = 1024;
  static constexpr const char* kNoMoreLines = "Further requests refused: not the server (no more lines)";

  // Logs the refusal unless this sender's datagram of this kind was logged
  // before. Returns whether a refusal line was written.
  bool refuseOnce(const char* what, std::uint32_t source);
  // Logs every refusal (an order or a request on its own connection).
  bool refuseEach(const char* what, std::uint32_t source);

 private:
  bool writeLocked(const char* what, std::uint32_t source);

  std::mutex mutex_;
  std::set<std::pair<std::uint32_t, std::string>> logged_;
  std::size_t lines_ = 0;
  bool full_ = false;
};

}  // namespace quorix::client
