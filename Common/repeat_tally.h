// The counting behind a log's summary of repeated lines, shared by the
// client and server logs: which lines of one kind are written in full in a
// minute and which are counted, and the count text the summary ends with.
// Each log keeps its own notion of which lines are alike (their kind); this
// is only what happens to the lines of one kind in one minute.
//
// Lines are counted per kind and address. In one minute of a kind:
//   - the first kLinesWrittenInFull lines are written, whoever they name, so
//     ordinary traffic from one PC reads as it came;
//   - beyond those, each address still has its first line of the minute
//     written (for as many addresses as the log names, at most
//     kMaxRepeatAddresses), so every PC a kind of line was about is named
//     in the minute it happened, however many others there were;
//   - every other line is counted. The summary says how many, and from
//     which address when they all came from one, or from how many addresses
//     and the busiest of them.
// A kind that keeps coming is counted from the start of each further minute:
// only each address's first line is written in it. So a flood from one
// address costs a line a minute, and a crowd of addresses a line per
// address and minute (for the addresses the log names) beside the summary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorix {

// Lines of one kind written in full in the first minute, whoever they name.
inline constexpr std::uint32_t kLinesWrittenInFull = 10;
// How many addresses one minute of a kind tells apart, for their first lines
// and in the summary; past that it says "more than".
inline constexpr std::size_t kMaxRepeatAddresses = 256;

// The address that sent most of the lines counted, and how many.
struct BusiestAddress {
  std::uint32_t address = 0;
  std::uint64_t lines = 0;
};

// The count text of a summary:
//   " (repeated N more times in the last minute)"   the lines named no address
//   " (repeated N more times in the last minute, from 198.18.0.7)"   all from one
//   " (repeated N more times in the last minute, from M addresses, K of them from 198.18.0.7)"
// and "from more than kMaxRepeatAddresses addresses" when more came than it
// tells apart. busiest is the address of one, the busiest of many.
std::string repeatCountText(std::uint64_t repeats, std::size_t addresses, bool moreAddresses,
                            const BusiestAddress& busiest = {});

// Addresses seen in one minute, with how many lines each: sorted, each once,
// at most kMaxRepeatAddresses of them, and whether more came than that.
class RepeatAddresses {
 public:
  void clear();
  // Counts a line from the address. True when it was not seen before in
  // this minute and was taken (there was room for it).
  bool add(std::uint32_t address);
  bool contains(std::uint32_t address) const;

  std::size_t size() const { return entries_.size(); }
  bool full() const { return entries_.size() >= kMaxRepeatAddresses; }
  bool more() const { return more_; }
  std::vector<std::uint32_t> sorted() const;
  // The address with the most lines (the lowest of those with as many);
  // none counted: lines 0.
  BusiestAddress busiest() const;

  // The count text for repeats lines from these addresses.
  std::string countText(std::uint64_t repeats) const {
    return repeatCountText(repeats, size(), more_, busiest());
  }

 private:
  struct Entry {
    std::uint32_t address;
    std::uint64_t lines;
  };
  std::vector<Entry> entries_;
  bool more_ = false;
};

// One minute of one kind of line: which of its lines are written in full
// and what is counted (above).
class MinuteTally {
 public:
  // addressesNamed: how many addresses a minute have a line of their own
  // (at most kMaxRepeatAddresses).
  explicit MinuteTally(std::size_t addressesNamed = kMaxRepeatAddresses) : addressesNamed_(addressesNamed) {}

  // Takes a line of the kind, from the address it names (none: it names
  // none). True when it is to be written in full; false when it was counted.
  bool admit(std::optional<std::uint32_t> address);
  // The next minute of a kind that kept coming: nothing counted yet, and
  // only each address's first line to be written in full.
  void startFloodMinute();

  std::uint64_t counted() const { return counted_; }
  // The addresses of the lines counted.
  const RepeatAddresses& countedFrom() const { return countedFrom_; }
  // Whether every line counted came from one address.
  bool countedFromOneAddress() const { return countedFrom_.size() == 1 && !countedFrom_.more(); }
  std::string countText() const { return countedFrom_.countText(counted_); }

 private:
  std::size_t addressesNamed_;
  std::uint32_t written_ = 0;
  std::uint64_t counted_ = 0;
  RepeatAddresses namedInFull_;  // addresses whose line was written this minute
  RepeatAddresses countedFrom_;
};

}  // namespace quorix
