// Telling a program that the system clock was set (by time sync, by the
// user or by another program): a realtime timer armed far in the future with
// "cancel on set" ends early whenever the clock is set, and the watcher's
// thread then calls the program back and arms the timer again.
#pragma once

#include <functional>
#include <thread>

#include "Platform/wake_signal.h"

namespace quorix::platform {

class ClockChangeWatcher {
 public:
  ClockChangeWatcher() = default;
  ~ClockChangeWatcher();
  ClockChangeWatcher(const ClockChangeWatcher&) = delete;
  ClockChangeWatcher& operator=(const ClockChangeWatcher&) = delete;

  // Calls changed on the watcher's thread after every setting of the clock.
  // False (nothing started) when the timer cannot be made; errno in *error.
  bool start(std::function<void()> changed, int* error = nullptr);
  void stop();
  bool running() const { return thread_.joinable(); }

 private:
  void run(int timer);

  WakeSignal wake_;
  std::function<void()> changed_;
  std::thread thread_;
};

}  // namespace quorix::platform
