// How long a transfer on a connection may take, judged by its progress
// rather than by a total fixed in advance: a peer that keeps sending at a
// reasonable pace may take as long as its data needs, and one that falls
// silent or crawls is given up on soon, however much it announced.
//
// Two limits, both counted only while the receiving side waits for its peer
// (time this side spends on its own work is not the peer's fault):
//   silence  no byte for this long, within one receive, ends it;
//   rate     once the waits add up to more than the grace time, the bytes
//            received must average at least the slowest rate over the time
//            waited; below it the transfer ends.
// So a transfer that has waited w in all, having received b bytes, may go on
// waiting while w < max(grace, b / rate). Without a rate (0) only silence
// ends it.
//
// The receive loops of tcp_stream.h update the progress; other threads may
// read when its last byte came (lastByteAt) at any time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quorix::platform {

struct ProgressLimits {
  std::chrono::milliseconds silence{30'000};
  std::chrono::milliseconds grace{30'000};
  std::uint64_t slowestBytesPerSecond = 0;  // 0: no floor, silence alone ends it
};

// Told when a receive starts and stops waiting for its peer's bytes.
class PeerWaitObserver {
 public:
  virtual void waitBegins() = 0;
  virtual void waitEnds() = 0;

 protected:
  ~PeerWaitObserver() = default;
};

class TransferProgress {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TransferProgress(ProgressLimits limits);
  TransferProgress(const TransferProgress&) = delete;
  TransferProgress& operator=(const TransferProgress&) = delete;

  const ProgressLimits& limits() const { return limits_; }
  std::uint64_t bytes() const { return bytes_; }
  Clock::duration waited() const { return waited_; }
  // When the last byte came; the moment the progress began before any did.
  // Safe to read from any thread.
  Clock::time_point lastByteAt() const { return Clock::time_point(Clock::duration(lastByte_.load(std::memory_order_relaxed))); }

  // Tells the observer (null: nobody) about every wait for the peer.
  void observeWaits(PeerWaitObserver* observer) { observer_ = observer; }

  // For the receive loops: the moment a wait beginning at now gives up,
  // when nothing came since quietSince. At or before now: no time is left.
  Clock::time_point giveUpAt(Clock::time_point now, Clock::time_point quietSince) const;
  void received(std::size_t count, Clock::time_point now);
  void waitBegins();
  void waitEnded(Clock::duration waited);

 private:
  ProgressLimits limits_;
  std::uint64_t bytes_ = 0;
  Clock::duration waited_{0};
  std::atomic<Clock::rep> lastByte_;
  PeerWaitObserver* observer_ = nullptr;
};

}  // namespace quorix::platform
