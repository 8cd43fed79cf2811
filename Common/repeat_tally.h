// The tally behind a log's summary of repeated lines: how many times a line
// was repeated and from which addresses, and the count text the summary ends
// with. Each log keeps its own notion of which lines are alike; this is only
// the counting both logs share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorix {

// How many addresses one summary tells apart; past that it says "more than".
inline constexpr std::size_t kMaxRepeatAddresses = 256;

// " (repeated N more times in the last minute, from M addresses)"; without
// the addresses when none of the lines counted named one, and "from more
// than kMaxRepeatAddresses addresses" past that many.
std::string repeatCountText(std::uint64_t repeats, std::size_t addresses, bool moreAddresses);

// The addresses of the lines counted in one minute: sorted, each once, at
// most kMaxRepeatAddresses of them, and whether more came than that.
class RepeatAddresses {
 public:
  void clear();
  void add(std::uint32_t address);

  std::size_t size() const { return addresses_.size(); }
  bool more() const { return more_; }
  const std::vector<std::uint32_t>& sorted() const { return addresses_; }

  // The count text for repeats lines from these addresses.
  std::string countText(std::uint64_t repeats) const { return repeatCountText(repeats, size(), more_); }

 private:
  std::vector<std::uint32_t> addresses_;
  bool more_ = false;
};

}  // namespace quorix
