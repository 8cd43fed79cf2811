// How the program ends once it is told to: the tray's Exit, the control
// tool's exit, SIGTERM or SIGINT, or a start that must not go on. The end
// is prompt whatever the server is doing: every thread is told to stop at
// once, and whatever still works a while after the order (a delivery
// waiting on a silent recipient, a mail server that does not answer) ends
// with the process, as the threads of the program always have. Every store
// is written so that an end at any moment leaves its last complete state.
//
// States: idle -> begun (the deadline runs, the end is announced or not,
// the threads are told to stop) -> finished (the caller has stopped the
// core and its own threads in time; the deadline is called off). If the
// deadline passes first, the process ends from the deadline's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace quorix::server {

class ServerCore;
struct ServerContext;

class ProgramEnd {
 public:
  // How long the threads have once the end has begun. The rest of the
  // second the program promises is the process's own end: the system
  // frees its memory and lets a disk read under way finish first, which
  // takes a good part of a tenth of a second on a busy server.
  static constexpr std::chrono::milliseconds kDefaultGrace{750};

  // endProcess ends the process when the grace time passes first; the
  // program's own ends it at once with status 0.
  ProgramEnd(ServerContext& context, ServerCore& core, std::chrono::milliseconds grace = kDefaultGrace,
             std::function<void()> endProcess = {});
  // Calls the deadline off, as finished() does.
  ~ProgramEnd();
  ProgramEnd(const ProgramEnd&) = delete;
  ProgramEnd& operator=(const ProgramEnd&) = delete;

  enum class Announce { Yes, No };

  // Starts the deadline (from the first call on; later calls do not move
  // it). Any thread.
  void armDeadline();
  // Arms the deadline and, on the first call only, announces the end (the
  // Exit sequence: server.log, the tray icon, the instance lock, SERVERDOWN,
  // the query library) or, for a start that must not go on, only removes
  // the icon and drops the instance lock; then tells every thread of the
  // core to stop. Waits for none of them: returns at once, so the tray's
  // thread stays free. Any thread.
  void begin(Announce announce);
  // The threads have ended in time: the deadline is called off.
  void finished();

 private:
  ServerContext& context_;
  ServerCore& core_;
  std::chrono::milliseconds grace_;
  std::function<void()> endProcess_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false;
  bool begun_ = false;
  bool finished_ = false;
  std::thread deadline_;
};

}  // namespace quorix::server
