#include "Platform/network/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Platform/network/socket_address.h"

namespace quorix::platform {

const char* describe(NetCode code) {
  switch (code) {
    case NetCode::Ok: return "ok";
    case NetCode::TimedOut: return "timed out";
    case NetCode::PeerClosed: return "peer closed the connection";
    case NetCode::Truncated: return "datagram longer than the buffer";
    case NetCode::Refused: return "refused";
    case NetCode::SystemError: return "system error";
  }
  return "unknown";
}

std::string formatDotted(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                (address >> 8) & 0xFF, address & 0xFF);
  return text;
}

bool parseDotted(std::string_view text, std::uint32_t& out) {
  std::uint32_t value = 0;
  int parts = 0;
  std::size_t i = 0;
  while (parts < 4) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    std::uint32_t part = 0;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      part = part * 10 + static_cast<std::uint32_t>(text[i] - '0');
      if (++digits > 3 || part > 255) return false;
      ++i;
    }
    value = (value << 8) | part;
    ++parts;
    if (parts < 4) {
      if (i >= text.size() || text[i] != '.') return false;
      ++i;
    }
  }
  if (i != text.size()) return false;
  out = value;
  return true;
}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

int Socket::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void Socket::close() {
  if (fd_ >= 0) {
    // close() is not retried on EINTR: on Linux the descriptor is gone anyway.
    ::close(fd_);
    fd_ = -1;
  }
}

void Socket::resetAndClose() {
  resetWhenClosed();
  close();
}

void Socket::resetWhenClosed() {
  if (fd_ < 0) return;
  // A linger of zero seconds makes close() reset the connection; the
  // system's close at a program's end is the same close.
  const linger abort{1, 0};
  (void)::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

void Socket::closeInOrder() {
  if (fd_ < 0) return;
  const linger inOrder{0, 0};
  (void)::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &inOrder, sizeof inOrder);
  shutdownAndClose();
}

void Socket::shutdownAndClose() {
  if (fd_ >= 0) shutdownBothWays(fd_);
  close();
}

void shutdownBothWays(int fd) {
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void shutdownReceiving(int fd) {
  if (fd >= 0) ::shutdown(fd, SHUT_RD);
}

void shutdownSending(const Socket& socket) {
  if (socket.valid()) ::shutdown(socket.fd(), SHUT_WR);
}

namespace {

NetStatus openSocket(int type, Socket& out) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return NetStatus::fromErrno(errno);
  out = Socket(fd);
  return NetStatus::success();
}

NetStatus setIntOption(const Socket& socket, int level, int name, int value) {
  if (::setsockopt(socket.fd(), level, name, &value, sizeof value) != 0) return NetStatus::fromErrno(errno);
  return NetStatus::success();
}

}  // namespace

NetStatus openConnectedPair(Socket& first, Socket& second) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return NetStatus::fromErrno(errno);
  first = Socket(fds[0]);
  second = Socket(fds[1]);
  return NetStatus::success();
}

NetStatus openUdpSocket(Socket& out) { return openSocket(SOCK_DGRAM, out); }
NetStatus openTcpSocket(Socket& out) { return openSocket(SOCK_STREAM, out); }
NetStatus openNonBlockingTcpSocket(Socket& out) { return openSocket(SOCK_STREAM | SOCK_NONBLOCK, out); }

NetStatus bindSocket(const Socket& socket, Ipv4Endpoint local) {
  const sockaddr_in address = toSockaddr(local);
  if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return NetStatus::fromErrno(errno);
  }
  return NetStatus::success();
}

NetStatus enableBroadcast(const Socket& socket) { return setIntOption(socket, SOL_SOCKET, SO_BROADCAST, 1); }
NetStatus enableAddressReuse(const Socket& socket) { return setIntOption(socket, SOL_SOCKET, SO_REUSEADDR, 1); }

NetStatus disableSendDelay(const Socket& socket) { return setIntOption(socket, IPPROTO_TCP, TCP_NODELAY, 1); }

NetStatus limitReceiveBuffer(const Socket& socket, int bytes) {
  return setIntOption(socket, SOL_SOCKET, SO_RCVBUF, bytes);
}

NetStatus setNonBlocking(const Socket& socket, bool on) {
  const int flags = ::fcntl(socket.fd(), F_GETFL);
  if (flags < 0) return NetStatus::fromErrno(errno);
  const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  if (wanted != flags && ::fcntl(socket.fd(), F_SETFL, wanted) != 0) return NetStatus::fromErrno(errno);
  return NetStatus::success();
}

NetStatus localEndpoint(const Socket& socket, Ipv4Endpoint& out) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return NetStatus::fromErrno(errno);
  }
  out = fromSockaddr(address);
  return NetStatus::success();
}

}  // namespace quorix::platform
