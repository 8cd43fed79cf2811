// Tells when the system clock was set (by a user, the time sync or another
// program): a descriptor that becomes readable at every such change, for
// the UI thread's event loop to watch. Linux: a real-time timerfd armed far
// in the future with TFD_TIMER_CANCEL_ON_SET, which the kernel cancels when
// the clock is set.
#pragma once

namespace quorix::platform {

class ClockChangeWatch {
 public:
  ClockChangeWatch() = default;
  ~ClockChangeWatch();
  ClockChangeWatch(const ClockChangeWatch&) = delete;
  ClockChangeWatch& operator=(const ClockChangeWatch&) = delete;

  // Creates and arms the descriptor: true, or false with errno kept in
  // error() (the program then runs without noticing clock changes).
  bool open();
  // The descriptor to watch for reading; -1 while not open.
  int descriptor() const { return fd_; }
  // After the descriptor became readable: true when the clock was set since
  // the last call (and arms the watch again), false for a spurious wake.
  bool takeChange();
  int error() const { return error_; }

 private:
  bool arm();
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace quorix::platform
