// A thread that waits for a named event (named_event.h) and calls back
// after every set. It sleeps in the event's own wait, without a time-out:
// nothing but a set wakes it, so an idle program takes no wake-ups for it.
//
// Its end is never asked for by setting the event: every program that
// opens the event by its name may be waiting on it too, and would take
// that set, leaving the thread asleep and its end waiting for ever. The
// thread is cancelled instead. Cancellation is enabled only while the
// thread waits, so it takes the thread out of its wait at once and never
// cuts a callback short: stop() returns once the callback that runs, if
// any, has returned.
//
// States: stopped -> watching (start: the event created or opened, the
// thread running) -> stopped (stop: the thread cancelled and joined, the
// event closed and its name removed). A thread whose wait failed has
// called onWaitFailed and ended; stop() then joins it at once. A set that
// comes while the callback runs wakes the next wait; sets that come
// together wake it once.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

#include "Platform/processes/named_event.h"

namespace quorix::platform {

class NamedEventWatch {
 public:
  NamedEventWatch() = default;
  ~NamedEventWatch() { stop(); }
  NamedEventWatch(const NamedEventWatch&) = delete;
  NamedEventWatch& operator=(const NamedEventWatch&) = delete;

  // Opens the event called name and starts the thread; onSet runs on it
  // after every set, onWaitFailed (with errno) once if the wait cannot be
  // made, after which the thread ends. Failed, with nothing started, when
  // the event cannot be opened or the thread cannot start (EBUSY when it
  // already runs).
  EventStatus start(std::string_view name, std::function<void()> onSet, std::function<void(int)> onWaitFailed);
  // Ends the thread, however many other programs wait on the event, then
  // closes the event. Nothing when it was not started.
  void stop();

  bool running() const { return started_; }
  // The sets the thread has woken for.
  std::uint64_t wakeUps() const { return wakeUps_.load(); }
  // The event's system name while the thread runs.
  const std::string& systemName() const { return event_.systemName(); }

 private:
  static void* threadMain(void* watch);
  void run();

  NamedEvent event_;
  std::function<void()> onSet_;
  std::function<void(int)> onWaitFailed_;
  std::atomic<std::uint64_t> wakeUps_{0};
  pthread_t thread_{};
  bool started_ = false;
};

}  // namespace quorix::platform
