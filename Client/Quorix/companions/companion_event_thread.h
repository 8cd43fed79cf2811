// The thread that waits for the named event through which the companion
// program asks for the client's network view. It sleeps in the event's own
// wait, without a time-out: nothing but a set of the event wakes it, so an
// idle client takes no wake-ups for it. Its end is asked for by setting the
// event from this program after marking the thread as ending; the thread
// then leaves without calling back.
//
// States: stopped -> waiting (start: the event created or opened, the
// thread running) -> stopped (stop: the thread joined, the event closed and
// its name removed). A set that comes while the callback runs wakes the
// next wait; sets that come together wake it once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <thread>

#include "Platform/processes/named_event.h"

namespace quorix::client {

class CompanionEventThread {
 public:
  CompanionEventThread() = default;
  ~CompanionEventThread() { stop(); }
  CompanionEventThread(const CompanionEventThread&) = delete;
  CompanionEventThread& operator=(const CompanionEventThread&) = delete;

  // Opens the event called name and starts waiting on it; onSet runs on the
  // thread after every set. False, with nothing started, when the event
  // cannot be opened (or the thread is already waiting).
  bool start(std::string_view name, std::function<void()> onSet);
  // Ends the wait and the thread, then closes the event. Nothing when it
  // was not started.
  void stop();

  bool running() const { return thread_.joinable(); }
  // How often the wait has returned, for any reason: the sets it saw, and
  // the end.
  std::uint64_t wakeUps() const { return wakeUps_.load(); }

 private:
  void run();

  platform::NamedEvent event_;
  std::function<void()> onSet_;
  std::atomic<bool> ending_{false};
  std::atomic<std::uint64_t> wakeUps_{0};
  std::thread thread_;
};

}  // namespace quorix::client
