// The server's four periodic timers, on a thread of their own:
//   1 ServTimer         20 s   SERVERUP broadcast
//   2 MgrTimer          30 s   nothing
//   3 ExecTimer         1 h    the walk of the copy-and-execute list, on a thread
//   4 SystemTimeTimer  120 s   the time broadcast, while time sync is on
// They start at the end of the start-up and run until stop().
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorix::server {

struct TimerPeriods {
  std::chrono::milliseconds serverUp{20'000};
  std::chrono::milliseconds manager{30'000};
  std::chrono::milliseconds exec{3'600'000};
  std::chrono::milliseconds systemTime{120'000};
};

class ServerTimers {
 public:
  ~ServerTimers() { stop(); }

  // SetupTimer: a thread that cannot start ends the server.
  void SetupTimer(const TimerPeriods& periods);
  void stop();

 private:
  void run(TimerPeriods periods);
  void TimerHandle(int id);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
  std::thread execThread_;
};

}  // namespace quorix::server
