#include "Common/repeat_tally.h"

#include <algorithm>

namespace quorix {

namespace {

std::string dotted(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

}  // namespace

std::string repeatCountText(std::uint64_t repeats, std::size_t addresses, bool moreAddresses,
                            const BusiestAddress& busiest) {
  std::string text = " (repeated " + std::to_string(repeats) + (repeats == 1 ? " more time" : " more times") +
                     " in the last minute";
  if (addresses == 1 && !moreAddresses) {
    text += ", from " + dotted(busiest.address);
  } else if (addresses > 0 || moreAddresses) {
    text += moreAddresses ? ", from more than " + std::to_string(kMaxRepeatAddresses) + " addresses"
                          : ", from " + std::to_string(addresses) + " addresses";
    if (busiest.lines > 0) text += ", " + std::to_string(busiest.lines) + " of them from " + dotted(busiest.address);
  }
  return text + ")";
}

void RepeatAddresses::clear() {
  entries_.clear();
  more_ = false;
}

bool RepeatAddresses::add(std::uint32_t address) {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), address,
                                   [](const Entry& entry, std::uint32_t value) { return entry.address < value; });
  if (at != entries_.end() && at->address == address) {
    ++at->lines;
    return false;
  }
  if (full()) {
    more_ = true;
    return false;
  }
  entries_.insert(at, Entry{address, 1});
  return true;
}

bool RepeatAddresses::contains(std::uint32_t address) const {
  return std::binary_search(entries_.begin(), entries_.end(), Entry{address, 0},
                            [](const Entry& a, const Entry& b) { return a.address < b.address; });
}

std::vector<std::uint32_t> RepeatAddresses::sorted() const {
  std::vector<std::uint32_t> addresses;
  addresses.reserve(entries_.size());
  for (const Entry& entry : entries_) addresses.push_back(entry.address);
  return addresses;
}

BusiestAddress RepeatAddresses::busiest() const {
  BusiestAddress most;
  // In address order, so the lowest of those with as many lines stays.
  for (const Entry& entry : entries_) {
    if (entry.lines > most.lines) most = {entry.address, entry.lines};
  }
  return most;
}

bool MinuteTally::admit(std::optional<std::uint32_t> address) {
  const bool firstOfAddress =
      address && !namedInFull_.contains(*address) && namedInFull_.size() < std::min(addressesNamed_, kMaxRepeatAddresses);
  if (written_ < kLinesWrittenInFull || firstOfAddress) {
    ++written_;
    if (address) (void)namedInFull_.add(*address);
    return true;
  }
  ++counted_;
  if (address) (void)countedFrom_.add(*address);
  return false;
}

void MinuteTally::startFloodMinute() {
  written_ = kLinesWrittenInFull;
  counted_ = 0;
  namedInFull_.clear();
  countedFrom_.clear();
}

}  // namespace quorix
