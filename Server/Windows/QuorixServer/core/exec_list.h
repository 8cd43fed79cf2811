// The copy-and-execute order list and its hourly walk. Each order names the
// PC that should run it and holds the bytes to push to that PC's message
// socket. The request server accepts copy-and-execute requests without
// storing them, so the list stays empty; the walk, its lock and its timer
// are in place for the orders it would carry.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorix::server {

struct ServerContext;

struct ExecOrder {
  std::string pcName;
  std::vector<std::uint8_t> order;
};

// Used under the context's exec-list lock only.
using ExecOrderList = std::list<ExecOrder>;

// The thread of the latest walk. Starting a walk first waits for the one
// before it (a walk is short: the list is walked once); the owner's end
// waits for the last, so no walk outlives the context it works on.
class ExecWalker {
 public:
  ExecWalker() = default;
  ~ExecWalker() { join(); }
  ExecWalker(const ExecWalker&) = delete;
  ExecWalker& operator=(const ExecWalker&) = delete;

  // Starts ExecListUpdation on a thread; false when no thread can start.
  bool start(ServerContext& context);
  void join();

 private:
  std::mutex mutex_;
  std::thread thread_;
};

// ExecListUpdation: under the exec-list lock, pushes every order to its PC's
// message socket; the orders that went out leave the list, the others stay
// for the next walk. Returns how many went out.
std::size_t ExecListUpdation(ServerContext& context);

}  // namespace quorix::server
