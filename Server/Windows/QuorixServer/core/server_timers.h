// The server's four periodic timers, on a thread of their own:
//   1 ServTimer         20 s   SERVERUP broadcast
//   2 MgrTimer          30 s   nothing
//   3 ExecTimer         1 h    nothing: the copy-and-execute order list it
//                              would walk stays empty, as the server neither
//                              stores nor relays orders
//   4 SystemTimeTimer  120 s   the time broadcast, while time sync is on
// They start at the end of the start-up and run until stop().
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorix::server {

struct ServerContext;

struct TimerPeriods {
  std::chrono::milliseconds serverUp{20'000};
  std::chrono::milliseconds manager{30'000};
  std::chrono::milliseconds exec{3'600'000};
  std::chrono::milliseconds systemTime{120'000};
};

class ServerTimers {
 public:
  explicit ServerTimers(ServerContext& context) : context_(context) {}
  ~ServerTimers() { stop(); }
  ServerTimers(const ServerTimers&) = delete;
  ServerTimers& operator=(const ServerTimers&) = delete;

  // SetupTimer: a thread that cannot start ends the server.
  void SetupTimer(const TimerPeriods& periods);
  void stop();

 private:
  void run(TimerPeriods periods);
  void TimerHandle(int id);

  ServerContext& context_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace quorix::server
