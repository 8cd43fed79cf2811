#include "Platform/network/wake_signal.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quorix::platform {

WakeSignal::WakeSignal() {
  fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd_ < 0) error_ = errno;
}

WakeSignal::~WakeSignal() {
  if (fd_ >= 0) ::close(fd_);
}

void WakeSignal::raise() {
  if (fd_ < 0) return;
  const std::uint64_t one = 1;
  // The counter only grows; a full counter (EAGAIN) is still raised.
  while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void WakeSignal::lower() {
  if (fd_ < 0) return;
  std::uint64_t count = 0;
  // Reading takes the counter back to zero; nothing to read (EAGAIN): not raised.
  while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

bool WakeSignal::raised() const {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

namespace {

// Polls fds (the wake signal's last when withWake) until one is readable,
// the wake signal is raised or the timeout (negative: none) has passed.
WaitOutcome pollUntil(pollfd* fds, nfds_t count, bool withWake, std::chrono::milliseconds timeout, int* error) {
  using WaitClock = std::chrono::steady_clock;
  const bool forever = timeout.count() < 0;
  const WaitClock::time_point deadline = WaitClock::now() + (forever ? std::chrono::milliseconds(0) : timeout);
  for (;;) {
    int wait = -1;
    if (!forever) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WaitClock::now());
      wait = left.count() > 0 ? static_cast<int>(std::min<long long>(left.count(), 1 << 30)) : 0;
    }
    const int ready = ::poll(fds, count, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      if (error) *error = errno;
      return WaitOutcome::Failed;
    }
    if (withWake && (fds[count - 1].revents & POLLIN)) return WaitOutcome::Woken;
    if (ready > 0) return WaitOutcome::Readable;  // POLLERR/POLLHUP count: the next call reports them
    if (!forever && WaitClock::now() >= deadline) return WaitOutcome::TimedOut;
  }
}

}  // namespace

WaitOutcome waitReadable(int fd, const WakeSignal* wake, std::chrono::milliseconds timeout, int* error) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake ? wake->fd() : -1, POLLIN, 0}};
  const bool withWake = wake && wake->fd() >= 0;
  return pollUntil(fds, withWake ? 2 : 1, withWake, timeout, error);
}

WaitOutcome waitAnyReadable(const std::vector<int>& fds, const WakeSignal* wake, std::chrono::milliseconds timeout,
                            std::vector<std::size_t>& readable, int* error) {
  readable.clear();
  std::vector<pollfd> polled;
  polled.reserve(fds.size() + 1);
  for (int fd : fds) polled.push_back({fd, POLLIN, 0});
  const bool withWake = wake && wake->fd() >= 0;
  if (withWake) polled.push_back({wake->fd(), POLLIN, 0});
  const WaitOutcome outcome =
      pollUntil(polled.data(), polled.size(), withWake, std::max(timeout, std::chrono::milliseconds(0)), error);
  if (outcome != WaitOutcome::Readable) return outcome;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (polled[i].revents != 0) readable.push_back(i);
  }
  return outcome;
}

}  // namespace quorix::platform
