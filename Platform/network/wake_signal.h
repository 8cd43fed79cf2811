// A wake-up line for threads that block on a socket: a thread waits for its
// socket or for the signal, whichever comes first, so that a listener can be
// stopped without closing a descriptor under its feet.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "Platform/network/socket.h"

namespace quorix::platform {

class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  bool valid() const { return fd_ >= 0; }
  int error() const { return error_; }
  // Raises the signal; it stays raised for every later wait until lowered.
  void raise();
  // Lowers it again, for a signal used as a repeated nudge: a raise that
  // comes after is seen by the next wait.
  void lower();
  bool raised() const;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

enum class WaitOutcome { Readable, Woken, TimedOut, Failed };

// Waits until fd is readable, the signal is raised, or the time-out passes
// (a negative time-out waits without limit). Failed leaves errno in *error.
WaitOutcome waitReadable(int fd, const WakeSignal* wake, std::chrono::milliseconds timeout,
                         int* error = nullptr);

// As waitReadable for several descriptors at once (the time-out at least
// 0): Readable with the indexes of those ready (an error or hang-up counts)
// in readable.
WaitOutcome waitAnyReadable(const std::vector<int>& fds, const WakeSignal* wake, std::chrono::milliseconds timeout,
                            std::vector<std::size_t>& readable, int* error = nullptr);

}  // namespace quorix::platform
