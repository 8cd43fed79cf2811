// The memory held by requests still arriving, bounded over all connections.
//
// A request's buffers grow only as its bytes come, but a peer may send all
// but the last byte of the largest request it may announce and stay there,
// and many peers may do so at once. So every connection keeps an allowance
// of its own, enough for a small request (an inventory, a note's piece, an
// ordinary query), and whatever its buffers grow to beyond it is reserved
// from one budget that all connections share, before the buffer grows. A
// reservation that would take the budget past its bound is refused: the
// request that asked is closed, the others go on, and what it held goes
// back at once. A connection gives back everything it reserved when it
// ends.
//
// Invariant: reserved() is the sum, over the connections, of what each
// holds beyond its allowance, and never exceeds the bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

namespace quorix::server {

class ArrivalBudget;

// What one connection holds; owned by its request, which returns it to the
// budget when it ends.
class ArrivalHold {
 public:
  ArrivalHold() = default;
  explicit ArrivalHold(ArrivalBudget* budget) : budget_(budget) {}
  ~ArrivalHold() { release(); }
  ArrivalHold(const ArrivalHold&) = delete;
  ArrivalHold& operator=(const ArrivalHold&) = delete;

  // Counts bytes more as held, reserving from the budget what goes past the
  // allowance. False (nothing counted) when the budget cannot take it; a
  // hold without a budget takes everything.
  bool grow(std::size_t bytes);
  // Gives back all that was reserved; the hold then holds nothing.
  void release();
  std::size_t held() const { return held_; }

 private:
  ArrivalBudget* budget_ = nullptr;
  std::size_t held_ = 0;
};

class ArrivalBudget {
 public:
  static constexpr std::size_t kDefaultBound = 64u << 20;
  static constexpr std::size_t kDefaultAllowance = 64u << 10;

  explicit ArrivalBudget(std::size_t bound = kDefaultBound, std::size_t allowance = kDefaultAllowance)
      : bound_(bound), allowance_(allowance) {}

  // Told once when a reservation is refused, and again only after the
  // budget has been emptied since; set before any connection uses the budget.
  void onRefusal(std::function<void()> told) { onRefusal_ = std::move(told); }
  // Changes the bound and the allowance; before any connection holds
  // anything (tests).
  void setBound(std::size_t bound, std::size_t allowance);

  std::size_t bound() const;
  std::size_t allowance() const;
  std::size_t reserved() const;
  std::uint64_t refusals() const;

 private:
  friend class ArrivalHold;
  // What holding `after` bytes instead of `before` reserves; false when the
  // bound does not allow it.
  bool reserveFor(std::size_t before, std::size_t after);
  void releaseFor(std::size_t held);

  mutable std::mutex mutex_;
  std::size_t bound_;
  std::size_t allowance_;
  std::size_t reserved_ = 0;
  std::uint64_t refusals_ = 0;
  bool refusalTold_ = false;
  std::function<void()> onRefusal_;
};

}  // namespace quorix::server
