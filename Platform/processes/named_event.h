// An event that another program sets by name: a POSIX named semaphore. Its
// system name carries the event's name and the identity of the run-time
// folder (its device and inode, in hexadecimal):
// "/<name>.<device>.<inode>". Programs that share a run-time folder meet on
// one event, whatever path each of them reaches the folder by; programs
// whose run-time folders only share a path (different mounts at one place,
// as containers that share /dev/shm have) never do, nor does a test run
// with a folder of its own. The program that waits for the event removes
// the name when it closes it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace quorix::platform {

enum class EventCode { Ok, Set, TimedOut, Failed };

struct EventStatus {
  EventCode code = EventCode::Ok;
  int error = 0;  // errno when Failed
  bool ok() const { return code == EventCode::Ok || code == EventCode::Set; }
};

// The system name of the event called name under the current run-time
// folder. Failed (with ENOENT when the folder is missing) when the folder
// cannot be looked at; systemName is then left as it was.
EventStatus namedEventSystemName(std::string_view name, std::string& systemName);

// Removes the name of the event called name under the current run-time
// folder: what a program that was killed before it closed its event left
// behind. Ok also when there was none, or no run-time folder.
EventStatus removeNamedEvent(std::string_view name);

class NamedEvent {
 public:
  NamedEvent() = default;
  ~NamedEvent() { close(); }
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;

  // Creates the event (not set), or opens it when it exists; the run-time
  // folder is made when it is missing. Failed leaves it closed.
  EventStatus open(std::string_view name);
  bool isOpen() const { return semaphore_ != nullptr; }
  const std::string& systemName() const { return systemName_; }

  // Sets the event, as the other program does.
  EventStatus set();
  // Waits at most timeout for the event to be set. Set: it was, and it is
  // clear again (sets that came together wake one wait). TimedOut: nothing
  // came. The wait runs on the monotonic clock, so a change of the system
  // time neither ends it early nor stretches it.
  EventStatus wait(std::chrono::milliseconds timeout);
  // Waits, without a time-out, until the event is set. Set, or Failed when
  // the wait cannot be made. The wait is a cancellation point of the
  // calling thread (NamedEventWatch ends its thread so).
  EventStatus waitUntilSet();

  // Closes the event and removes its name. No thread may be waiting.
  void close();

 private:
  void* semaphore_ = nullptr;
  std::string systemName_;
};

}  // namespace quorix::platform
