#include "Platform/network/tcp_stream.h"

#include <algorithm>
#include <cerrno>
#include <linux/sockios.h>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "Platform/network/socket_address.h"

namespace quorix::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for events on fd until deadline, or until wake (when given) is
// raised. Ok when ready (errors and hang-ups count as ready: the next call
// reports them), TimedOut, SystemError ECANCELED when woken, or the poll
// error.
NetStatus waitFor(int fd, short events, Clock::time_point deadline, const WakeSignal* wake = nullptr) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return {NetCode::TimedOut, ETIMEDOUT};
    pollfd p[2] = {{fd, events, 0}, {wake != nullptr ? wake->fd() : -1, POLLIN, 0}};
    const int ready = ::poll(p, 2, static_cast<int>(std::min<long long>(left.count() + 1, 1 << 30)));
    if (ready > 0 && p[1].revents != 0) return NetStatus::fromErrno(ECANCELED);
    if (ready > 0) return NetStatus::success();
    if (ready < 0 && errno != EINTR) return NetStatus::fromErrno(errno);
  }
}

}  // namespace

NetStatus connectTcp(Ipv4Endpoint to, std::chrono::milliseconds timeout, Socket& out, ConnectStep* failedStep,
                     const WakeSignal* wake) {
  return connectTcpFrom(kAnyAddress, to, timeout, out, failedStep, wake);
}

namespace {

// The one connect: from localAddress (kAnyAddress: the system's choice),
// with the receive buffer limited before the handshake when receiveBuffer
// is above 0, given up early when wake (if given) is raised.
NetStatus connectTcpSocket(std::uint32_t localAddress, Ipv4Endpoint to, std::chrono::milliseconds timeout,
                           int receiveBuffer, Socket& out, ConnectStep* failedStep, const WakeSignal* wake) {
  ConnectStep ignored;
  ConnectStep& step = failedStep != nullptr ? *failedStep : ignored;
  step = ConnectStep::Socket;
  // Made without blocking, so that the connect can be waited for with a
  // deadline; every call is one more system call on each poll answer.
  Socket socket;
  if (NetStatus s = openNonBlockingTcpSocket(socket); !s.ok()) return s;
  if (receiveBuffer > 0) {
    if (NetStatus s = limitReceiveBuffer(socket, receiveBuffer); !s.ok()) return s;
  }
  if (localAddress != kAnyAddress) {
    if (NetStatus s = bindSocket(socket, {localAddress, 0}); !s.ok()) return s;
  }
  step = ConnectStep::Connect;
  if (to.address == kAnyAddress) return {NetCode::Refused, EDESTADDRREQ};
  const sockaddr_in address = toSockaddr(to);
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) return NetStatus::fromErrno(errno);
    if (NetStatus s = waitFor(socket.fd(), POLLOUT, Clock::now() + timeout, wake); !s.ok()) return s;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return NetStatus::fromErrno(errno);
    if (error != 0) return NetStatus::fromErrno(error);
  }
  // Blocking again: a fresh socket has no other status flag, so they are
  // set without asking for them first.
  if (::fcntl(socket.fd(), F_SETFL, 0) != 0) return NetStatus::fromErrno(errno);
  out = std::move(socket);
  return NetStatus::success();
}

}  // namespace

NetStatus connectTcpFrom(std::uint32_t localAddress, Ipv4Endpoint to, std::chrono::milliseconds timeout, Socket& out,
                         ConnectStep* failedStep, const WakeSignal* wake) {
  return connectTcpSocket(localAddress, to, timeout, 0, out, failedStep, wake);
}

NetStatus connectTcpReceivingLittle(Ipv4Endpoint to, int receiveBuffer, std::chrono::milliseconds timeout,
                                    Socket& out) {
  return connectTcpSocket(kAnyAddress, to, timeout, receiveBuffer, out, nullptr, nullptr);
}

NetStatus sendAll(const Socket& socket, const void* data, std::size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t sent = 0;
  while (sent < count) {
    const ssize_t n = ::send(socket.fd(), bytes + sent, count - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (NetStatus s = waitFor(socket.fd(), POLLOUT, deadline); !s.ok()) return s;
      continue;
    }
    return NetStatus::fromErrno(n < 0 ? errno : EPIPE);
  }
  return NetStatus::success();
}

NetStatus sendAll(const Socket& socket, const void* data, std::size_t count, TransferProgress& progress,
                  const WakeSignal* wake) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t sent = 0;
  std::optional<Clock::time_point> quietSince;  // since the peer last took a byte, while waiting
  while (sent < count) {
    const ssize_t n = ::send(socket.fd(), bytes + sent, count - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      progress.received(static_cast<std::size_t>(n), Clock::now());
      quietSince.reset();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const Clock::time_point now = Clock::now();
      if (!quietSince) quietSince = now;
      const Clock::time_point giveUp = progress.giveUpAt(now, *quietSince);
      if (giveUp <= now) return {NetCode::TimedOut, ETIMEDOUT};
      progress.waitBegins();
      const NetStatus status = waitFor(socket.fd(), POLLOUT, giveUp, wake);
      progress.waitEnded(Clock::now() - now);
      if (!status.ok()) return status;
      continue;
    }
    return NetStatus::fromErrno(n < 0 ? errno : EPIPE);
  }
  return NetStatus::success();
}

namespace {

// Bytes of the socket's send queue that the peer has not acknowledged yet
// (0 for a socket that does not say).
std::uint64_t unacknowledgedBytes(int fd) {
  int queued = 0;
  if (::ioctl(fd, SIOCOUTQ, &queued) != 0 || queued < 0) return 0;
  return static_cast<std::uint64_t>(queued);
}

// How often a send that waits looks at its queue: the queue drains without
// an event of its own, and the silence is judged from it.
constexpr std::chrono::milliseconds kQueueLook{200};

}  // namespace

NetStatus sendAllAcknowledged(const Socket& socket, const void* data, std::size_t count, const SendWatch& watch) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const int cancelFd = watch.cancel != nullptr ? watch.cancel->fd() : -1;
  std::size_t sent = 0;
  std::uint64_t queued = 0;
  Clock::time_point lastMove = Clock::now();
  for (;;) {
    // A peer that takes every byte at once never makes the loop wait: the
    // signal is looked at before each step too.
    if (watch.cancel != nullptr && watch.cancel->raised()) return NetStatus::fromErrno(ECANCELED);
    if (sent < count) {
      const ssize_t n = ::send(socket.fd(), bytes + sent, count - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        lastMove = Clock::now();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return NetStatus::fromErrno(n < 0 ? errno : EPIPE);
    }
    // Everything this side could hand over is queued: what the peer has
    // acknowledged is what moves now.
    const std::uint64_t nowQueued = unacknowledgedBytes(socket.fd());
    if (watch.acknowledged) watch.acknowledged->store(sent - nowQueued, std::memory_order_relaxed);
    if (nowQueued < queued) lastMove = Clock::now();
    queued = nowQueued;
    if (sent == count && queued == 0) return NetStatus::success();
    const Clock::time_point now = Clock::now();
    if (now - lastMove >= watch.silence) return {NetCode::TimedOut, ETIMEDOUT};
    const auto untilSilent = std::chrono::duration_cast<std::chrono::milliseconds>(lastMove + watch.silence - now);
    // While bytes wait to be handed over, room in the queue wakes the wait;
    // once all are queued only an error or the peer's end does.
    pollfd fds[2] = {{socket.fd(), static_cast<short>(sent < count ? POLLOUT : 0), 0}, {cancelFd, POLLIN, 0}};
    const int wait = static_cast<int>(std::max<long long>(1, std::min(untilSilent, kQueueLook).count()));
    const int ready = ::poll(fds, cancelFd >= 0 ? 2 : 1, wait);
    if (ready < 0 && errno != EINTR) return NetStatus::fromErrno(errno);
    if (ready > 0 && cancelFd >= 0 && (fds[1].revents & POLLIN) != 0) return NetStatus::fromErrno(ECANCELED);
    if (ready > 0 && (fds[0].revents & (POLLERR | POLLHUP)) != 0) {
      int error = 0;
      socklen_t length = sizeof error;
      if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0) {
        return NetStatus::fromErrno(error);
      }
      // Hung up with every byte acknowledged is a whole send; otherwise the
      // rest can never arrive.
      if (sent == count && unacknowledgedBytes(socket.fd()) == 0) return NetStatus::success();
      return NetStatus::fromErrno(EPIPE);
    }
  }
}

const char* describe(PeerEnd end) {
  switch (end) {
    case PeerEnd::ClosedInOrder: return "closed in order";
    case PeerEnd::StillOpen: return "still open";
    case PeerEnd::ClosedEarly: return "closed before it had every byte";
    case PeerEnd::Reset: return "reset";
    case PeerEnd::NotTaken: return "took nothing more";
    case PeerEnd::Cancelled: return "cancelled";
  }
  return "unknown";
}

PeerEnd awaitPeerEnd(const Socket& socket, const PeerEndWatch& watch, int* error) {
  int ignored = 0;
  int& why = error != nullptr ? *error : ignored;
  why = 0;
  shutdownSending(socket);
  const int fd = socket.fd();
  const int cancelFd = watch.cancel != nullptr ? watch.cancel->fd() : -1;
  std::uint64_t queued = unacknowledgedBytes(fd);
  Clock::time_point lastMove = Clock::now();
  std::optional<Clock::time_point> allTaken;
  for (;;) {
    if (watch.cancel != nullptr && watch.cancel->raised()) return PeerEnd::Cancelled;
    // The end of the stream takes one place in the queue until the peer
    // acknowledges it: one left means every byte is the peer's.
    const std::uint64_t nowQueued = unacknowledgedBytes(fd);
    if (nowQueued < queued) lastMove = Clock::now();
    queued = nowQueued;
    const Clock::time_point now = Clock::now();
    const bool taken = queued <= 1;
    if (taken && !allTaken) allTaken = now;
    if (taken && now - *allTaken >= watch.closeWait) return PeerEnd::StillOpen;
    if (!taken && now - lastMove >= watch.silence) {
      why = ETIMEDOUT;
      return PeerEnd::NotTaken;
    }
    const Clock::time_point deadline = taken ? *allTaken + watch.closeWait : lastMove + watch.silence;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    pollfd fds[2] = {{fd, static_cast<short>(POLLIN | POLLRDHUP), 0}, {cancelFd, POLLIN, 0}};
    const int wait = static_cast<int>(std::max<long long>(1, std::min(left, kQueueLook).count()));
    const int ready = ::poll(fds, cancelFd >= 0 ? 2 : 1, wait);
    if (ready < 0 && errno != EINTR) {
      why = errno;
      return PeerEnd::Reset;
    }
    if (ready <= 0) continue;
    if (cancelFd >= 0 && (fds[1].revents & POLLIN) != 0) return PeerEnd::Cancelled;
    if (fds[0].revents == 0) continue;
    std::uint8_t dropped[512];
    const ssize_t n = ::recv(fd, dropped, sizeof dropped, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n == 0) return unacknowledgedBytes(fd) <= 1 ? PeerEnd::ClosedInOrder : PeerEnd::ClosedEarly;
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    why = errno;
    return PeerEnd::Reset;
  }
}

namespace {

// The one receive loop: count bytes into bytes, waiting until the deadline,
// or, given a transfer's progress, as long as its progress allows. Bytes
// already there are taken whatever the bound says.
NetStatus receiveUntil(const Socket& socket, std::uint8_t* bytes, std::size_t count, Clock::time_point deadline,
                       TransferProgress* progress, std::size_t& got) {
  got = 0;
  std::optional<Clock::time_point> quietSince;  // since the last byte, while waiting
  while (got < count) {
    const ssize_t n = ::recv(socket.fd(), bytes + got, count - got, MSG_DONTWAIT);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      if (progress) progress->received(static_cast<std::size_t>(n), Clock::now());
      quietSince.reset();
      continue;
    }
    if (n == 0) return {NetCode::PeerClosed, 0};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      const Clock::time_point now = Clock::now();
      if (!quietSince) quietSince = now;
      const Clock::time_point giveUp = progress ? progress->giveUpAt(now, *quietSince) : deadline;
      if (giveUp <= now) return {NetCode::TimedOut, ETIMEDOUT};
      if (progress) progress->waitBegins();
      const NetStatus status = waitFor(socket.fd(), POLLIN, giveUp);
      if (progress) progress->waitEnded(Clock::now() - now);
      if (!status.ok()) return status;
      continue;
    }
    return NetStatus::fromErrno(errno);
  }
  return NetStatus::success();
}

// receiveAppending's loop: the bytes land in a piece first and only then
// join out, so a stalled peer makes out grow by nothing, and the piece is
// touched only by bytes that came.
NetStatus receiveAppendingUntil(const Socket& socket, std::size_t count, Clock::time_point deadline,
                                TransferProgress* progress, std::vector<std::uint8_t>& out) {
  std::uint8_t piece[kReceivePiece];
  while (count > 0) {
    std::size_t got = 0;
    const NetStatus status = receiveUntil(socket, piece, std::min(count, sizeof piece), deadline, progress, got);
    out.insert(out.end(), piece, piece + got);
    if (!status.ok()) return status;
    count -= got;
  }
  return NetStatus::success();
}

}  // namespace

NetStatus peekArrived(const Socket& socket, void* data, std::size_t count, std::size_t& got) {
  got = 0;
  if (count == 0) return NetStatus::success();
  for (;;) {
    const ssize_t n = ::recv(socket.fd(), data, count, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
      got = static_cast<std::size_t>(n);
      return NetStatus::success();
    }
    if (n == 0) return {NetCode::PeerClosed, 0};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return NetStatus::success();
    return NetStatus::fromErrno(errno);
  }
}

NetStatus receiveExact(const Socket& socket, void* data, std::size_t count, std::chrono::milliseconds timeout,
                       std::size_t* received) {
  std::size_t got = 0;
  const NetStatus status =
      receiveUntil(socket, static_cast<std::uint8_t*>(data), count, Clock::now() + timeout, nullptr, got);
  if (received) *received = got;
  return status;
}

NetStatus receiveAppending(const Socket& socket, std::size_t count, std::chrono::milliseconds timeout,
                           std::vector<std::uint8_t>& out) {
  return receiveAppendingUntil(socket, count, Clock::now() + timeout, nullptr, out);
}

NetStatus receiveExact(const Socket& socket, void* data, std::size_t count, TransferProgress& progress,
                       std::size_t* received) {
  std::size_t got = 0;
  const NetStatus status = receiveUntil(socket, static_cast<std::uint8_t*>(data), count, {}, &progress, got);
  if (received) *received = got;
  return status;
}

NetStatus receiveAppending(const Socket& socket, std::size_t count, TransferProgress& progress,
                           std::vector<std::uint8_t>& out) {
  return receiveAppendingUntil(socket, count, {}, &progress, out);
}

}  // namespace quorix::platform
