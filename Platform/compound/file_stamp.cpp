#include "Platform/compound/file_stamp.h"

#include <algorithm>

namespace quorix::compound {

std::int64_t stampStepNanos(const FileStamp& stamp) {
  constexpr std::int64_t kSecond = 1'000'000'000;
  std::int64_t step = 1;
  while (step < kSecond && stamp.modifiedNanos % (step * 10) == 0 && stamp.changedNanos % (step * 10) == 0) {
    step *= 10;
  }
  return 2 * step;
}

bool stampIsSettled(const FileStamp& stamp, const StampClock& clock) {
  const std::int64_t newest = std::max(stamp.modifiedNanos, stamp.changedNanos);
  // A time ahead of the coarse clock shows a kernel that gives finer times
  // after a look; on a file system that takes them, the look that took
  // this stamp makes the next change's time differ.
  if (newest > clock.coarseNanos) return clock.finerAfterALook;
  // A change from now on gets at least the clock's present time, cut down
  // to the file system's step: that lies past the newest time once the
  // clock is a whole step beyond it. The difference of two times fits an
  // unsigned word whatever their sizes.
  const auto since = static_cast<std::uint64_t>(clock.coarseNanos) - static_cast<std::uint64_t>(newest);
  return since >= static_cast<std::uint64_t>(stampStepNanos(stamp));
}

}  // namespace quorix::compound
