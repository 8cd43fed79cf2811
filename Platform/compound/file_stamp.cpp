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

bool stampIsSettled(const FileStamp& stamp, std::int64_t clockNanos) {
  const std::int64_t newest = std::max(stamp.modifiedNanos, stamp.changedNanos);
  if (newest > clockNanos) return false;
  // A change from now on gets at least the clock's present time, cut down
  // to the file system's step: that lies past the newest time once the
  // clock is a whole step beyond it. The difference of two times fits an
  // unsigned word whatever their sizes.
  const auto since = static_cast<std::uint64_t>(clockNanos) - static_cast<std::uint64_t>(newest);
  return since >= static_cast<std::uint64_t>(stampStepNanos(stamp));
}

}  // namespace quorix::compound
