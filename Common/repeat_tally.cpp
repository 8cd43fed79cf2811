#include "Common/repeat_tally.h"

#include <algorithm>

namespace quorix {

std::string repeatCountText(std::uint64_t repeats, std::size_t addresses, bool moreAddresses) {
  std::string text = " (repeated " + std::to_string(repeats) + (repeats == 1 ? " more time" : " more times") +
                     " in the last minute";
  if (moreAddresses) {
    text += ", from more than " + std::to_string(kMaxRepeatAddresses) + " addresses";
  } else if (addresses > 0) {
    text += ", from " + std::to_string(addresses) + (addresses == 1 ? " address" : " addresses");
  }
  return text + ")";
}

void RepeatAddresses::clear() {
  addresses_.clear();
  more_ = false;
}

void RepeatAddresses::add(std::uint32_t address) {
  const auto at = std::lower_bound(addresses_.begin(), addresses_.end(), address);
  if (at != addresses_.end() && *at == address) return;
  if (addresses_.size() < kMaxRepeatAddresses) {
    addresses_.insert(at, address);
  } else {
    more_ = true;
  }
}

}  // namespace quorix
