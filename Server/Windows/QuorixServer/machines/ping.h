// The server's ICMP echo ("ping") of one machine: one echo request of 8
// bytes (type 8, code 0, checksum, identifier, sequence 0; identifier and
// sequence as the host stores them), then replies are read until one is
// ours or the time-out passes.
//
// Linux: a raw ICMP socket when the process may open one (root), else an
// ICMP datagram socket; the kernel then sets the identifier itself, hands
// this socket only its own replies, and without an IP header. A machine
// that cannot be pinged at all gives no answer.
//
// Results: 0x4001 (SYSTEM_DOWN: the machine answered), 0x4002
// (SYSTEM_PINGED: a destination-unreachable for our request arrived), 2 (an
// error or no answer in time). ProcessData also gives 1: the datagram is not
// ours, keep listening.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <stop_token>

#include "Server/Windows/QuorixServer/core/ip_address.h"

namespace quorix::server {

struct ServerContext;

inline constexpr std::uint16_t kPingAnswered = 0x4001;
inline constexpr std::uint16_t kPingUnreachable = 0x4002;
inline constexpr std::uint16_t kPingNotOurs = 1;
inline constexpr std::uint16_t kPingNoAnswer = 2;

inline constexpr std::chrono::milliseconds kPingTimeout{10'000};

// The Internet checksum: the one's-complement sum of the 16-bit words (an
// odd last byte counts as the high byte of a word), inverted. The value is
// in network order's sense: store it high byte first.
std::uint16_t IcmpChecksum(std::span<const std::uint8_t> bytes);

// The 8-byte echo request with this identifier and sequence number 0.
std::array<std::uint8_t, 8> buildEchoRequest(std::uint16_t identifier);

// What a received datagram must match to be the answer to our request.
struct EchoMatch {
  IpAddress target;               // the pinged machine
  std::uint16_t identifier = 0;   // what our request carried
  bool withIpHeader = true;       // raw sockets deliver the IP header too
  bool checkIdentifier = true;    // datagram sockets: the kernel filtered already
};

// Judges one received datagram from `source`. 0x4001 for an echo reply from
// the target with our identifier; 0x4002 for a destination-unreachable that
// quotes our request to the target; 2 (logged) for a datagram too short to
// hold what its header announces; 1 for everything else.
std::uint16_t ProcessData(ServerContext& context, std::span<const std::uint8_t> datagram, IpAddress source,
                          const EchoMatch& match);

// Pings one machine; the result as above. Gives up with 2 once `stop` is
// requested. Failures are logged under PingIPAddr (severity 19); nothing
// stays open afterwards.
std::uint16_t PingIPAddr(ServerContext& context, IpAddress address, std::stop_token stop = {},
                         std::chrono::milliseconds timeout = kPingTimeout);

}  // namespace quorix::server
