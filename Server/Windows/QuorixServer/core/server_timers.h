// The server's four periodic timers:
//   1 ServTimer         20 s   SERVERUP broadcast
//   2 MgrTimer          30 s   PCs that did not answer a delivery tried
//                              again once their pause is over
//   3 ExecTimer         1 h    the walk of the copy-and-execute order list,
//                              on a thread of its own
//   4 SystemTimeTimer  120 s   the time broadcast, while time sync is on
// They start at the end of the start-up. With a desktop the tray window
// holds them (a TimerHost of its own); without one they run on a thread of
// the core until stop(). Either way an expiry calls TimerHandle.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorix::server {

struct ServerContext;

enum TimerId { kServTimer = 1, kMgrTimer = 2, kExecTimer = 3, kSystemTimeTimer = 4 };

struct TimerPeriods {
  std::chrono::milliseconds serverUp{20'000};
  std::chrono::milliseconds manager{30'000};
  std::chrono::milliseconds exec{3'600'000};
  std::chrono::milliseconds systemTime{120'000};
};

// What runs the four timers.
class TimerHost {
 public:
  virtual ~TimerHost() = default;
  // SetupTimer: starts the four timers; a host that cannot ends the server.
  virtual void SetupTimer(const TimerPeriods& periods) = 0;
};

// The work of one expiry. Nothing once the server is stopping. The exec
// walk runs on a thread of its own; a thread that cannot start ends the server.
void TimerHandle(ServerContext& context, int id);

// The timers on a thread of the core, for a server without a tray window.
class ServerTimers final : public TimerHost {
 public:
  explicit ServerTimers(ServerContext& context) : context_(context) {}
  ~ServerTimers() override { stop(); }
  ServerTimers(const ServerTimers&) = delete;
  ServerTimers& operator=(const ServerTimers&) = delete;

  void SetupTimer(const TimerPeriods& periods) override;
  void stop();

 private:
  void run(TimerPeriods periods);

  ServerContext& context_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace quorix::server
