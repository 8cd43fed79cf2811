#include "Platform/network/tcp_listener.h"

#include <cerrno>
#include <sys/socket.h>

#include "Platform/network/socket_address.h"

namespace quorix::platform {

const int kMaxListenBacklog = SOMAXCONN;

NetStatus openListener(Ipv4Endpoint local, int backlog, Socket& out, ListenStep* failedStep) {
  Socket socket;
  auto fail = [&](ListenStep step, NetStatus status) {
    if (failedStep) *failedStep = step;
    return status;
  };
  if (NetStatus s = openTcpSocket(socket); !s.ok()) return fail(ListenStep::Socket, s);
  if (NetStatus s = enableAddressReuse(socket); !s.ok()) return fail(ListenStep::Socket, s);
  if (NetStatus s = setNonBlocking(socket, true); !s.ok()) return fail(ListenStep::Socket, s);
  if (NetStatus s = bindSocket(socket, local); !s.ok()) return fail(ListenStep::Bind, s);
  out = std::move(socket);
  if (NetStatus s = listenAgain(out, backlog); !s.ok()) return fail(ListenStep::Listen, s);
  return NetStatus::success();
}

NetStatus listenAgain(const Socket& listener, int backlog) {
  if (::listen(listener.fd(), backlog) != 0) return NetStatus::fromErrno(errno);
  return NetStatus::success();
}

bool isTransientAcceptError(int error) {
  switch (error) {
    case ECONNABORTED:
    case EINTR:
    case EPROTO:
    case EPERM:  // refused by a firewall rule
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
    case ETIMEDOUT:
      return true;
    default:
      return isResourceShortage(error);
  }
}

bool isResourceShortage(int error) {
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

AcceptCode acceptConnection(const Socket& listener, Socket& out, Ipv4Endpoint& peer, int& error) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  for (;;) {
    length = sizeof address;
    const int fd = ::accept4(listener.fd(), reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    if (fd >= 0) {
      out = Socket(fd);
      peer = fromSockaddr(address);
      error = 0;
      return AcceptCode::Accepted;
    }
    error = errno;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) return AcceptCode::NoneWaiting;
    return isTransientAcceptError(error) ? AcceptCode::Transient : AcceptCode::Fatal;
  }
}

}  // namespace quorix::platform
