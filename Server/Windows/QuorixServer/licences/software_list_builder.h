// The software list of one refresh, built from the stored titles and every
// occurrence the machine record files report, in time proportional to the
// occurrences (and a sort of the titles once at the end), however many PCs
// and titles there are.
//
// The result is the list that inserting each occurrence into the sorted
// list in turn gives: ascending order of name compared without case; an
// occurrence whose name equals a title's without case adds to that title
// (installations + 1, the machine and ";" appended to its PCs); any other
// starts a title with installations 1 and the spelling first met. A
// stored title keeps its spelling, flag, licences and alert limit.
//
// Titles are found through an open-addressing table of their folded names
// (ASCII capitals made small), hashed and compared eight bytes at a time
// as they are read. An occurrence copies nothing: it appends its title's
// place to one log of occurrences (a machine's name is kept once per run of
// its occurrences), and finish() writes each title's PCs once, at their
// final length.
//
// Invariants: titles_ and keyAt_ hold the same titles at the same places,
// each title's folded name at keyAt_[place] in keys_ (keyAt_ has one more
// entry: where the next key goes); slots_ holds the hash and place + 1 of
// every title found by its folded name (the first stored title of a folded
// name when the stored table holds two; the second is found by nobody),
// place 0 in free slots, and is never more than half full; the stored
// titles come first, in order, and are never moved before finish();
// the log holds the place of every title met since the last finish(), in
// order, in chunks of kLogChunk places (entry i at occurrences_[i /
// kLogChunk][i % kLogChunk]; a full log takes a new chunk and moves
// nothing); logged_ counts them; run r of the log begins at runStart_[r],
// and its machine's name is in machines_ from machineAt_[r] to
// machineAt_[r + 1].
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Server/Windows/QuorixServer/licences/swinfo_file.h"

namespace quorix::server {

class SoftwareListBuilder {
 public:
  // Starts from the stored titles in their file order. A table written by
  // this server is in order already; one that is not (edited by hand) is put
  // in order first, stably, so that every title has its one place.
  explicit SoftwareListBuilder(SoftwareList stored);

  // Adds one occurrence of name on machine.
  void add(std::string_view name, std::string_view machine);

  std::size_t titleCount() const { return titles_.size(); }

  // The finished list, in order. The builder is empty afterwards.
  SoftwareList finish();

 private:
  // The slot that holds the title of this folded name, or the free slot
  // where it belongs.
  std::size_t slotOf(std::string_view name, std::uint64_t hash) const;
  // Appends a title; its place. An unfindable one (a second stored title of
  // a folded name) is listed but never found.
  std::uint32_t newTitle(SwNode node, std::uint64_t hash, bool findable);
  void grow();

  struct Slot {
    std::uint64_t hash;
    std::uint32_t title;  // place + 1; 0 for a free slot
  };

  std::string_view keyOf(std::uint32_t place) const {
    return std::string_view(keys_).substr(keyAt_[place], keyAt_[place + 1] - keyAt_[place]);
  }

  // Writes the logged occurrences into the titles' PCs.
  void writePcs();

  SoftwareList titles_;
  static constexpr std::size_t kLogChunk = 1 << 14;  // 64 KiB: from the heap, not mapped afresh
  std::uint32_t& logged(std::size_t at) { return occurrences_[at / kLogChunk][at % kLogChunk]; }

  std::vector<std::vector<std::uint32_t>> occurrences_;
  std::size_t logged_ = 0;
  std::vector<std::size_t> runStart_;
  std::string machines_;  // every run's machine name, one after the other
  std::vector<std::size_t> machineAt_{0};
  std::string keys_;                 // every folded name, one after the other
  std::vector<std::size_t> keyAt_{0};
  std::vector<Slot> slots_;
  std::size_t indexed_ = 0;
  std::size_t storedCount_ = 0;
};

}  // namespace quorix::server
