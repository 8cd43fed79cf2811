#include "Platform/network/transfer_progress.h"

#include <algorithm>

namespace quorix::platform {

TransferProgress::TransferProgress(ProgressLimits limits)
    : limits_(limits), lastByte_(Clock::now().time_since_epoch().count()) {}

TransferProgress::Clock::time_point TransferProgress::giveUpAt(Clock::time_point now,
                                                               Clock::time_point quietSince) const {
  const Clock::time_point silentEnd = quietSince + limits_.silence;
  if (limits_.slowestBytesPerSecond == 0) return silentEnd;
  // The waiting time the bytes so far have earned, in whole milliseconds.
  const std::uint64_t earnedMs = bytes_ / limits_.slowestBytesPerSecond * 1000 +
                                 bytes_ % limits_.slowestBytesPerSecond * 1000 / limits_.slowestBytesPerSecond;
  const Clock::duration allowed =
      std::max<Clock::duration>(limits_.grace, std::chrono::milliseconds(std::min<std::uint64_t>(earnedMs, 1ULL << 40)));
  return std::min(silentEnd, now + (allowed - waited_));
}

void TransferProgress::received(std::size_t count, Clock::time_point now) {
  bytes_ += count;
  lastByte_.store(now.time_since_epoch().count(), std::memory_order_relaxed);
}

void TransferProgress::waitBegins() {
  if (observer_) observer_->waitBegins();
}

void TransferProgress::waitEnded(Clock::duration waited) {
  waited_ += waited;
  if (observer_) observer_->waitEnds();
}

}  // namespace quorix::platform
