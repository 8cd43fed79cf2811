// The status desk: while every request worker is busy, nobody waits for the
// next connection on the request port, and a client asking whether the
// server is there would get no answer however quick the answer is. The desk
// is one thread of the TCP request server that takes over the accepting
// meanwhile (only while the workers' source is starved), with non-blocking
// sockets only, so no peer can hold it:
//
//   accepting  each connection is counted for its address as any other and
//              kept until its code and the few bytes after it have arrived,
//              at most kCodeWait and at most kMaxWaiting at once (one makes
//              room for a newcomer, chosen by address and then by how long
//              it waited, as among requests still arriving);
//   at once    a request that needs nothing but its bytes (GETVERSION,
//              STATUS_POLL, the codes closed without action, an unknown
//              code: request_dispatch.h) is served on the spot; its answer
//              is a few bytes, which a fresh connection always takes;
//   in turn    any other request goes to the workers' queue, to be served by
//              the next worker that is free; at most kMaxQueued wait there,
//              and one more makes room as at the desk: by address first,
//              then the one that has waited longest, so a crowd of
//              addresses fills the queue with no honest PC's request
//              closed for it.
//
// So GETVERSION is answered however busy the workers are, a flood of status
// requests costs this one thread and never a worker, and the desk lets go
// of the port as soon as a worker waits on it again. error.log says when the
// workers were all busy and when requests had to be closed, at most once a
// minute each.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/network/wake_signal.h"

namespace quorix::server {

class ConnectionTask;
class QueuedTask;
class TcpRequestServer;
class WorkerPool;

// The requests the desk handed to the workers that no worker has started
// yet, in the order they came; shared with their tasks, which leave it as
// they start or end.
struct HandedOnRequests {
  struct Entry {
    std::uint32_t address;
    std::chrono::steady_clock::time_point since;
    QueuedTask* task;
  };
  std::mutex mutex;
  std::vector<Entry> entries;
};

class StatusDesk {
 public:
  static constexpr std::chrono::milliseconds kCodeWait{3000};
  static constexpr std::size_t kMaxWaiting = 256;
  static constexpr std::size_t kMaxQueued = 256;

  StatusDesk(TcpRequestServer& server, WorkerPool& pool);
  ~StatusDesk();
  StatusDesk(const StatusDesk&) = delete;
  StatusDesk& operator=(const StatusDesk&) = delete;

  // Starts the thread; false when it could not be started.
  bool start();
  // Ends the thread and closes the connections it still waits on. Safe to repeat.
  void stop();
  // The workers' source starved or got a worker again: look at it anew.
  // Quick and safe from any thread.
  void nudge() { nudge_.raise(); }

  // Requests the desk served itself, and those it handed to the workers.
  std::uint64_t servedAtOnce() const { return servedAtOnce_.load(); }
  std::uint64_t handedOn() const { return handedOn_.load(); }

 private:
  struct Waiting {
    std::unique_ptr<ConnectionTask> task;
    std::chrono::steady_clock::time_point since;
    std::size_t seen = 0;  // bytes seen there when last looked
  };
  enum class Look { Keep, Done };

  void run();
  void acceptWaiting();
  // Looks at what a waiting connection sent; readable: it was woken for it.
  Look look(Waiting& waiting, bool readable);
  void serve(std::unique_ptr<ConnectionTask> task);
  void handOn(std::unique_ptr<ConnectionTask> task);
  // Writes the line unless it was written less than a minute ago.
  void logAtMostOnceAMinute(std::chrono::steady_clock::time_point& last, const char* text);

  TcpRequestServer& server_;
  WorkerPool& pool_;
  platform::WakeSignal nudge_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::vector<Waiting> waiting_;  // in the order they came
  // Tasks handed to the workers and not yet started; shared with them.
  std::shared_ptr<HandedOnRequests> queued_ = std::make_shared<HandedOnRequests>();
  std::atomic<std::uint64_t> servedAtOnce_{0};
  std::atomic<std::uint64_t> handedOn_{0};
  std::chrono::steady_clock::time_point listenAgainAt_{};  // after a failed accept
  std::chrono::steady_clock::time_point busyLogged_{};
  std::chrono::steady_clock::time_point closedLogged_{};
};

}  // namespace quorix::server
