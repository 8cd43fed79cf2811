#include "Platform/network/icmp_socket.h"

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>

namespace quorix::platform {

namespace {

// Room for the replies of a busy network on a raw socket.
constexpr int kReceiveBuffer = 61'440;

}  // namespace

NetStatus IcmpSocket::open() {
  socket_.close();
  int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
  withIpHeader_ = fd >= 0;
  if (fd < 0) fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) return NetStatus::fromErrno(errno);
  socket_ = Socket(fd);
  // A smaller buffer only means replies may be dropped on a busy network.
  (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
  return NetStatus::success();
}

NetStatus IcmpSocket::send(std::uint32_t address, std::span<const std::uint8_t> message) const {
  return sendDatagram(socket_, {address, 0}, message);
}

NetStatus IcmpSocket::receive(std::span<std::uint8_t> buffer, ReceivedDatagram& out) const {
  return receiveDatagram(socket_, buffer, out);
}

}  // namespace quorix::platform
