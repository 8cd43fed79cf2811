// What the notes on their way through the server hold beyond the store of
// undelivered notes, per peer address they came from: the records and
// frames of the notes being relayed, in memory, and the bodies of the notes
// the store has no room for, which stay in the store folder only until
// their deliveries end. A note's part is set aside before its body is read,
// from the lengths its frame announces, and held until its relay ends; a
// note that finds no room is refused at once, unread, so no request ever
// waits for a relay to make room.
//
// The bound is shared between the addresses: an address may hold at most
// an even share of it, the bound divided by one more than the number of
// addresses holding some (itself counted). So addresses that keep within
// their shares always leave one share free, and a crowd of addresses leaves
// a PC that comes to it room for its notes. A share shrinks as addresses
// come: one that took more while fewer held notes keeps it, takes no more
// until its notes have gone, and the bound over all of them still holds.
//
// The server's own notes (receipts, notices, licence alerts) are counted
// in the whole, never refused, and take no share: nobody could be told of
// their refusal.
//
// Invariant: held() is the sum of what every hold holds; every address in
// the ledger holds more than nothing. Every member may be called from any
// thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

namespace quorix::server {

class NotesInFlight;

// One note's part, given back when it is released or destroyed.
class InFlightHold {
 public:
  InFlightHold() = default;
  ~InFlightHold() { release(); }
  InFlightHold(InFlightHold&& other) noexcept;
  InFlightHold& operator=(InFlightHold&& other) noexcept;
  InFlightHold(const InFlightHold&) = delete;
  InFlightHold& operator=(const InFlightHold&) = delete;

  // Counts bytes more, whatever the bound says: what the note turned out to
  // hold beyond what was set aside for it (a body the store failed to keep).
  void grow(std::uint64_t bytes);
  void release();
  bool held() const { return ledger_ != nullptr; }
  std::uint64_t bytes() const { return bytes_; }

 private:
  friend class NotesInFlight;
  NotesInFlight* ledger_ = nullptr;
  std::uint32_t origin_ = 0;
  bool shared_ = true;  // counted in its address's share
  std::uint64_t bytes_ = 0;
};

class NotesInFlight {
 public:
  enum class Refusal { None, Bound, Share };

  struct Usage {
    std::uint64_t held = 0;         // over all addresses
    std::uint64_t addressHeld = 0;  // by the address asked about
    std::size_t addresses = 0;      // holding some, the one asked about counted
    std::uint64_t share = 0;        // the address's even share of the bound
  };

  // Sets bytes aside for a note from origin (host order) within bound and
  // the origin's share of it; with own (the server's own note), whatever
  // they hold. None and the hold in out (what out held before goes back),
  // or why not: out is then left as it was.
  Refusal reserve(std::uint64_t bound, std::uint32_t origin, std::uint64_t bytes, bool own, InFlightHold& out);

  Usage usage(std::uint64_t bound, std::uint32_t origin) const;
  std::uint64_t held() const;

 private:
  friend class InFlightHold;
  Usage usageLocked(std::uint64_t bound, std::uint32_t origin) const;
  void add(const InFlightHold& hold, std::uint64_t bytes);
  void addLocked(const InFlightHold& hold, std::uint64_t bytes);
  void give(const InFlightHold& hold);

  mutable std::mutex mutex_;
  std::uint64_t held_ = 0;
  std::map<std::uint32_t, std::uint64_t> byAddress_;  // the shared holds, by origin
};

}  // namespace quorix::server
