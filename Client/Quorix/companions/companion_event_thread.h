// The thread that waits for the named event through which the companion
// program asks for the client's network view (a NamedEventWatch): it
// sleeps until the event is set, calls back once for every set, and its
// end takes it out of its wait at once, whatever other program waits on
// the same event, and removes the event's name. A wait that fails is
// written to the client log; the client goes on without the companion.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Platform/processes/named_event_watch.h"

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
  void stop() { watch_.stop(); }

  bool running() const { return watch_.running(); }
  // How often the wait has returned for a set.
  std::uint64_t wakeUps() const { return watch_.wakeUps(); }
  // The event's system name while the thread runs.
  const std::string& systemName() const { return watch_.systemName(); }

 private:
  platform::NamedEventWatch watch_;
};

}  // namespace quorix::client
