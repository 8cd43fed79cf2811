#include "Platform/wake_signal.h"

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

bool WakeSignal::raised() const {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

WaitOutcome waitReadable(int fd, const WakeSignal* wake, std::chrono::milliseconds timeout, int* error) {
  using Clock = std::chrono::steady_clock;
  const bool forever = timeout.count() < 0;
  const Clock::time_point deadline = Clock::now() + (forever ? std::chrono::milliseconds(0) : timeout);
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake ? wake->fd() : -1, POLLIN, 0}};
  const nfds_t count = (wake && wake->fd() >= 0) ? 2 : 1;
  for (;;) {
    int wait = -1;
    if (!forever) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      wait = left.count() > 0 ? static_cast<int>(std::min<long long>(left.count(), 1 << 30)) : 0;
    }
    const int ready = ::poll(fds, count, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      if (error) *error = errno;
      return WaitOutcome::Failed;
    }
    if (count == 2 && (fds[1].revents & POLLIN)) return WaitOutcome::Woken;
    if (ready > 0) return WaitOutcome::Readable;  // POLLERR/POLLHUP count: the next call reports them
    if (!forever && Clock::now() >= deadline) return WaitOutcome::TimedOut;
  }
}

WaitOutcome waitAnyReadable(const std::vector<int>& fds, const WakeSignal* wake, std::chrono::milliseconds timeout,
                            std::vector<std::size_t>& readable, int* error) {
  readable.clear();
  std::vector<pollfd> polled;
  polled.reserve(fds.size() + 1);
  for (int fd : fds) polled.push_back({fd, POLLIN, 0});
  const bool withWake = wake && wake->fd() >= 0;
  if (withWake) polled.push_back({wake->fd(), POLLIN, 0});
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::max(timeout, std::chrono::milliseconds(0));
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const int wait = left.count() > 0 ? static_cast<int>(std::min<long long>(left.count(), 1 << 30)) : 0;
    const int ready = ::poll(polled.data(), polled.size(), wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      if (error) *error = errno;
      return WaitOutcome::Failed;
    }
    if (withWake && (polled.back().revents & POLLIN)) return WaitOutcome::Woken;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (polled[i].revents != 0) readable.push_back(i);
    }
    if (!readable.empty()) return WaitOutcome::Readable;
    if (Clock::now() >= deadline) return WaitOutcome::TimedOut;
  }
}

}  // namespace quorix::platform
