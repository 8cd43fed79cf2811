// Who the client listens to. The client takes as its server the machine that
// answered its search, and keeps it while it answers:
//
//   search    SERVER_REPLY, SERVERUP or SYS_TIME from anyone ends the search
//             and makes the sender the server; every other datagram is
//             dropped and moves nothing
//   serving   polls, SERVERDOWN and time broadcasts count only from the
//             server's address; SERVER_REPLY and SERVERUP from another
//             address are taken only once the server has gone, never while
//             it is connected
//   gone      a datagram can carry any source address, so the server's
//             SERVERDOWN is not taken at its word while it is connected:
//             the server is asked directly (server_check.h), more than once,
//             and given up only when it is not there at its address; while
//             it takes the client's connections it stays the server. The
//             watchdog gives it up after 25 s of silence.
//   back      the server given up last is taken back as soon as it
//             announces itself again (SERVER_REPLY or SERVERUP from its
//             address), whichever machine was taken meanwhile
//   time      the clock and the zone follow only a server that has answered
//             such a question since it was taken
//
// Notes, delivery reports and orders arrive on the message socket over TCP,
// whose peer address cannot be made up as a datagram's can: notes and
// delivery reports count only from the server's address
// (ServerLink::isServer), orders only from the connected server's
// (ServerLink::isConnectedServer).
//
// Everything refused goes to the client log: a datagram once per sender,
// kind and reason (servers and strangers repeat their datagrams every few
// seconds), a note or order each time. Refusals of one kind (what was
// refused and why, whoever sent it) are written a few a minute and the
// rest counted, with a summary each minute (client_log_repeats.h), so a
// stranger who repeats himself can neither fill the disk nor go unlogged.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "Client/Quorix/settings/client_log_repeats.h"

namespace quorix::client {

enum class DatagramVerdict {
  Act,         // from the server: act on it
  TakeAndAct,  // a new server: take the sender as the server, then act
  Refuse,      // not from the server: dropped and logged
  Check,       // the server's SERVERDOWN while it is connected: believed
               // only once the server no longer answers when asked
  Ignore,      // dropped without a word (not a code for the client, or a
               // poll from the server while it counts as gone)
};

// A 2-byte datagram during the search.
DatagramVerdict judgeSearchDatagram(std::uint16_t code);

// A 2-byte datagram after the search. server is the address taken last (host
// order); connected tells whether it still counts as alive; former is the
// server given up last (0: none).
DatagramVerdict judgeServingDatagram(std::uint16_t code, std::uint32_t source, std::uint32_t server,
                                     bool connected, std::uint32_t former = 0);

// What the client log calls a refused datagram or connection: the code's
// name for a datagram, "Remote install order", "Backup request", "Note" and
// "Delivery report" for the message socket's requests, and
// kTimeDatagramName for the two datagrams that follow SYS_TIME.
inline constexpr const char* kTimeDatagramName = "Time datagram";
const char* requestName(std::uint16_t code);

// Why something was refused.
inline constexpr const char* kNotTheServer = "not the server";
inline constexpr const char* kServerStillAnswers = "the server still answers";
inline constexpr const char* kServerDoesNotAnswer = "the server does not answer";

// "<what> from <a.b.c.d> refused: <why>" (address in host order).
std::string refusalText(const char* what, std::uint32_t source, const char* why = kNotTheServer);

// Writes the refusal lines of one listener, counted per minute by their
// kind (client_log_repeats.h): a flood of refused requests, or of forged
// senders, costs neither memory nor disk, and every refusal is either
// written or counted in a summary.
class RefusalLog {
 public:
  // Senders whose datagrams are remembered as refused; past that many the
  // memory starts afresh.
  static constexpr std::size_t kMaxRemembered = 1024;

  // Logs the refusal unless this sender's datagram of this kind was refused
  // for this reason before. Returns whether a refusal line was written.
  bool refuseOnce(const char* what, std::uint32_t source, const char* why = kNotTheServer);
  // Logs every refusal (an order or a request on its own connection).
  bool refuseEach(const char* what, std::uint32_t source, const char* why = kNotTheServer);

 private:
  bool write(const char* what, std::uint32_t source, const char* why);

  std::mutex mutex_;
  std::set<std::pair<std::uint32_t, std::string>> logged_;
  CountedClientLog lines_;
};

}  // namespace quorix::client
