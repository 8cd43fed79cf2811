#include "Server/Windows/QuorixServer/licences/software_list_builder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Server/Windows/QuorixServer/licences/text_case.h"

namespace quorix::server {

namespace {

bool titleBefore(const SwNode& a, const SwNode& b) { return compareNoCase(a.name, b.name) < 0; }

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Up to eight bytes of text from at, in a word (missing bytes zero).
std::uint64_t loadWord(const char* at, std::size_t count) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, count);
  return word;
}

// foldCase on every byte of the word at once: 'A' to 'Z' gain 0x20, every
// other byte (those of 0x80 and above included) stays.
std::uint64_t foldWord(std::uint64_t word) {
  const std::uint64_t low = word & ~kHighBits;
  const std::uint64_t atLeastA = low + (0x80 - 'A') * kEveryByte;
  const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * kEveryByte;
  const std::uint64_t capitals = atLeastA & ~pastZ & ~word & kHighBits;
  return word | (capitals >> 2);
}

// True when name, folded, is key.
bool foldsTo(std::string_view name, std::string_view key) {
  if (name.size() != key.size()) return false;
  for (std::size_t at = 0; at < name.size(); at += 8) {
    const std::size_t count = std::min<std::size_t>(8, name.size() - at);
    if (foldWord(loadWord(name.data() + at, count)) != loadWord(key.data() + at, count)) return false;
  }
  return true;
}

constexpr std::size_t kFirstSlots = 1024;

// A hash of the folded name: names equal without case hash alike.
std::uint64_t foldedHash(std::string_view name) {
  std::uint64_t hash = name.size() * 0x9E3779B97F4A7C15ull;
  for (std::size_t at = 0; at < name.size(); at += 8) {
    const std::size_t count = std::min<std::size_t>(8, name.size() - at);
    hash = (hash ^ foldWord(loadWord(name.data() + at, count))) * 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 32;
  }
  // Every bit of the name reaches the low bits, which pick the slot.
  hash = (hash ^ (hash >> 30)) * 0xBF58476D1CE4E5B9ull;
  hash = (hash ^ (hash >> 27)) * 0x94D049BB133111EBull;
  return hash ^ (hash >> 31);
}

}  // namespace

SoftwareListBuilder::SoftwareListBuilder(SoftwareList stored) : slots_(kFirstSlots, Slot{0, 0}) {
  if (!std::is_sorted(stored.begin(), stored.end(), titleBefore)) {
    std::stable_sort(stored.begin(), stored.end(), titleBefore);
  }
  titles_.reserve(stored.size());
  for (SwNode& node : stored) {
    const std::uint64_t hash = foldedHash(node.name);
    // The first of two equal stored titles takes the occurrences.
    const bool first = slots_[slotOf(node.name, hash)].title == 0;
    newTitle(std::move(node), hash, first);
  }
  storedCount_ = titles_.size();
}

std::size_t SoftwareListBuilder::slotOf(std::string_view name, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
    const Slot& held = slots_[slot];
    if (held.title == 0) return slot;
    if (held.hash == hash && foldsTo(name, keyOf(held.title - 1))) return slot;
  }
}

std::uint32_t SoftwareListBuilder::newTitle(SwNode node, std::uint64_t hash, bool findable) {
  const auto place = static_cast<std::uint32_t>(titles_.size());
  for (char c : node.name) keys_.push_back(static_cast<char>(foldCase(static_cast<unsigned char>(c))));
  keyAt_.push_back(keys_.size());
  titles_.push_back(std::move(node));
  if (!findable) return place;
  if (2 * (indexed_ + 1) > slots_.size()) grow();
  slots_[slotOf(keyOf(place), hash)] = Slot{hash, place + 1};
  ++indexed_;
  return place;
}

void SoftwareListBuilder::grow() {
  std::vector<Slot> old(slots_.size() * 2, Slot{0, 0});
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& held : old) {
    if (held.title == 0) continue;
    std::size_t slot = static_cast<std::size_t>(held.hash) & mask;
    while (slots_[slot].title != 0) slot = (slot + 1) & mask;
    slots_[slot] = held;
  }
}

void SoftwareListBuilder::add(std::string_view name, std::string_view machine) {
  const std::uint64_t hash = foldedHash(name);
  std::uint32_t held = slots_[slotOf(name, hash)].title;
  if (held == 0) {
    SwNode node;
    node.name.assign(name);
    held = newTitle(std::move(node), hash, true) + 1;
  }
  // A record's occurrences come one after the other: its machine is named once.
  const std::size_t runs = runStart_.size();
  if (runs == 0 || std::string_view(machines_).substr(machineAt_[runs - 1]) != machine) {
    runStart_.push_back(logged_);
    machines_.append(machine);
    machineAt_.push_back(machines_.size());
  }
  ++titles_[held - 1].installations;
  if (logged_ % kLogChunk == 0) occurrences_.emplace_back().reserve(kLogChunk);
  occurrences_.back().push_back(held - 1);
  ++logged_;
}

void SoftwareListBuilder::writePcs() {
  runStart_.push_back(logged_);  // where the last run ends
  const std::size_t runs = runStart_.size() - 1;
  // Each title's PCs grow once, to their final length.
  std::vector<std::size_t> length(titles_.size());
  for (std::size_t place = 0; place < titles_.size(); ++place) length[place] = titles_[place].pcs.size();
  for (std::size_t run = 0; run < runs; ++run) {
    const std::size_t named = machineAt_[run + 1] - machineAt_[run] + 1;
    for (std::size_t at = runStart_[run]; at < runStart_[run + 1]; ++at) length[logged(at)] += named;
  }
  for (std::size_t place = 0; place < titles_.size(); ++place) titles_[place].pcs.reserve(length[place]);
  for (std::size_t run = 0; run < runs; ++run) {
    const std::string_view machine = std::string_view(machines_).substr(machineAt_[run], machineAt_[run + 1] - machineAt_[run]);
    for (std::size_t at = runStart_[run]; at < runStart_[run + 1]; ++at) {
      std::string& pcs = titles_[logged(at)].pcs;
      pcs.append(machine);
      pcs.push_back(';');
    }
  }
}

SoftwareList SoftwareListBuilder::finish() {
  writePcs();
  // The new titles differ from each other and from every stored one without
  // case, so sorting them and merging the two runs gives the one order.
  const auto firstNew = titles_.begin() + static_cast<std::ptrdiff_t>(storedCount_);
  std::sort(firstNew, titles_.end(), titleBefore);
  std::inplace_merge(titles_.begin(), firstNew, titles_.end(), titleBefore);
  keys_ = {};
  keyAt_ = {0};
  occurrences_ = {};
  logged_ = 0;
  runStart_ = {};
  machines_ = {};
  machineAt_ = {0};
  slots_.assign(kFirstSlots, Slot{0, 0});
  indexed_ = 0;
  storedCount_ = 0;
  return std::exchange(titles_, {});
}

}  // namespace quorix::server
