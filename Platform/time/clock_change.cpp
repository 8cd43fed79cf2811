#include "Platform/time/clock_change.h"

#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace quorix::platform {

ClockChangeWatch::~ClockChangeWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool ClockChangeWatch::arm() {
  itimerspec far{};
  far.it_value.tv_sec = static_cast<time_t>(INT32_MAX) * 16;  // never reached
  if (::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) != 0) {
    error_ = errno;
    return false;
  }
  return true;
}

bool ClockChangeWatch::open() {
  if (fd_ >= 0) return true;
  fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  if (!arm()) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

bool ClockChangeWatch::takeChange() {
  if (fd_ < 0) return false;
  std::uint64_t expirations = 0;
  const ssize_t got = ::read(fd_, &expirations, sizeof expirations);
  if (got < 0 && errno == ECANCELED) {
    (void)arm();
    return true;
  }
  return false;
}

}  // namespace quorix::platform
