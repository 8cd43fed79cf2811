// The ICMP socket of the echo ("ping"): a raw ICMP socket when the process
// may open one (root), else an ICMP datagram socket. A raw socket delivers
// every ICMP datagram that reaches this machine, IP header first; a
// datagram socket delivers only the replies to its own echo requests, from
// the ICMP header on, and the kernel sets the identifier of what it sends.
#pragma once

#include <cstdint>
#include <span>

#include "Platform/network/datagram.h"
#include "Platform/network/socket.h"

namespace quorix::platform {

// The protocol number of ICMP in an IP header.
inline constexpr std::uint8_t kIcmpProtocol = 1;

class IcmpSocket {
 public:
  // Opens a raw socket, or a datagram socket when that is refused. The
  // errno of the datagram socket's refusal when neither opens; the socket
  // stays closed then.
  NetStatus open();
  bool isOpen() const { return socket_.valid(); }
  // True for a raw socket: received datagrams start with the IP header.
  bool withIpHeader() const { return withIpHeader_; }
  // The descriptor to wait on (waitReadable).
  int fd() const { return socket_.fd(); }

  // Sends one ICMP message to a host-order address.
  NetStatus send(std::uint32_t address, std::span<const std::uint8_t> message) const;
  // Receives one datagram, as receiveDatagram does (Truncated when it was
  // longer than the buffer).
  NetStatus receive(std::span<std::uint8_t> buffer, ReceivedDatagram& out) const;

 private:
  Socket socket_;
  bool withIpHeader_ = false;
};

}  // namespace quorix::platform
