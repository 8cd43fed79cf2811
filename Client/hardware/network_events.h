// Whether the PC's network may have changed since the inventory last asked:
// a routing socket of the kernel that receives its notices of interfaces
// (added, removed, up, down, renamed) and of IPv4 addresses (added,
// removed), drained without blocking whenever the inventory asks. Nothing
// waits on it and no thread of its own runs: between two questions the
// notices only queue in the socket. A queue that overflowed (notices were
// lost) counts as a change.
//
// The socket belongs to the network namespace of the thread that opens it,
// the process's own.
//
// States: unopened -> open (the first question opens the socket; changes
// count from that moment, so whatever is read after it is current) or
// unwatched (no socket could be made: every question answers nullopt, and
// the caller reads every time).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace quorix::hardware {

class NetworkChangeWatch {
 public:
  NetworkChangeWatch() = default;
  ~NetworkChangeWatch();
  NetworkChangeWatch(const NetworkChangeWatch&) = delete;
  NetworkChangeWatch& operator=(const NetworkChangeWatch&) = delete;

  // A count that moves on at each question that found a change since the
  // question before (0 at the first); nullopt when no socket can be made.
  // Any thread.
  std::optional<std::uint64_t> generation();

 private:
  std::mutex mutex_;
  bool opened_ = false;
  int descriptor_ = -1;
  std::uint64_t generation_ = 0;
};

}  // namespace quorix::hardware
