#include "Platform/network/datagram.h"

#include <cerrno>
#include <sys/socket.h>

#include "Platform/network/socket_address.h"

namespace quorix::platform {

NetStatus openDatagramSocket(Ipv4Endpoint local, bool broadcast, Socket& out) {
  Socket socket;
  if (NetStatus s = openUdpSocket(socket); !s.ok()) return s;
  if (NetStatus s = bindSocket(socket, local); !s.ok()) return s;
  if (broadcast) {
    if (NetStatus s = enableBroadcast(socket); !s.ok()) return s;
  }
  out = std::move(socket);
  return NetStatus::success();
}

NetStatus sendDatagram(const Socket& socket, Ipv4Endpoint to, std::span<const std::uint8_t> bytes) {
  const sockaddr_in address = toSockaddr(to);
  for (;;) {
    const ssize_t sent = ::sendto(socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0) return NetStatus::fromErrno(errno);
    if (static_cast<std::size_t>(sent) != bytes.size()) return NetStatus::fromErrno(EMSGSIZE);
    return NetStatus::success();
  }
}

NetStatus receiveDatagram(const Socket& socket, std::span<std::uint8_t> buffer, ReceivedDatagram& out) {
  sockaddr_in source{};
  iovec part{buffer.data(), buffer.size()};
  msghdr message{};
  message.msg_name = &source;
  message.msg_namelen = sizeof source;
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  for (;;) {
    message.msg_namelen = sizeof source;
    // MSG_TRUNC makes the call return the datagram's full length.
    const ssize_t length = ::recvmsg(socket.fd(), &message, MSG_TRUNC);
    if (length < 0 && errno == EINTR) continue;
    if (length < 0) return NetStatus::fromErrno(errno);
    out.size = static_cast<std::size_t>(length);
    out.source = fromSockaddr(source);
    if ((message.msg_flags & MSG_TRUNC) != 0 || out.size > buffer.size()) return {NetCode::Truncated, EMSGSIZE};
    return NetStatus::success();
  }
}

}  // namespace quorix::platform
