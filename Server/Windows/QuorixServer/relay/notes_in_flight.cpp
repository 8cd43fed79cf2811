#include "Server/Windows/QuorixServer/relay/notes_in_flight.h"

#include <utility>

namespace quorix::server {

InFlightHold::InFlightHold(InFlightHold&& other) noexcept
    : ledger_(std::exchange(other.ledger_, nullptr)),
      origin_(other.origin_),
      shared_(other.shared_),
      bytes_(std::exchange(other.bytes_, 0)) {}

InFlightHold& InFlightHold::operator=(InFlightHold&& other) noexcept {
  if (this != &other) {
    release();
    ledger_ = std::exchange(other.ledger_, nullptr);
    origin_ = other.origin_;
    shared_ = other.shared_;
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

void InFlightHold::grow(std::uint64_t bytes) {
  if (ledger_ == nullptr || bytes == 0) return;
  ledger_->add(*this, bytes);
  bytes_ += bytes;
}

void InFlightHold::release() {
  if (ledger_ != nullptr) ledger_->give(*this);
  ledger_ = nullptr;
  bytes_ = 0;
}

NotesInFlight::Usage NotesInFlight::usageLocked(std::uint64_t bound, std::uint32_t origin) const {
  Usage usage;
  usage.held = held_;
  const auto found = byAddress_.find(origin);
  usage.addressHeld = found == byAddress_.end() ? 0 : found->second;
  usage.addresses = byAddress_.size() + (found == byAddress_.end() ? 1 : 0);
  usage.share = bound / (usage.addresses + 1);
  return usage;
}

NotesInFlight::Usage NotesInFlight::usage(std::uint64_t bound, std::uint32_t origin) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return usageLocked(bound, origin);
}

std::uint64_t NotesInFlight::held() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

NotesInFlight::Refusal NotesInFlight::reserve(std::uint64_t bound, std::uint32_t origin, std::uint64_t bytes,
                                              bool own, InFlightHold& out) {
  InFlightHold hold;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!own) {
      const Usage usage = usageLocked(bound, origin);
      if (usage.held > bound || bytes > bound - usage.held) return Refusal::Bound;
      if (usage.addressHeld > usage.share || bytes > usage.share - usage.addressHeld) return Refusal::Share;
    }
    hold.ledger_ = this;
    hold.origin_ = origin;
    hold.shared_ = !own;
    hold.bytes_ = bytes;
    addLocked(hold, bytes);
  }
  // Outside the lock: a part out held of this very ledger goes back.
  out = std::move(hold);
  return Refusal::None;
}

void NotesInFlight::addLocked(const InFlightHold& hold, std::uint64_t bytes) {
  held_ += bytes;
  if (hold.shared_ && bytes != 0) byAddress_[hold.origin_] += bytes;
}

void NotesInFlight::add(const InFlightHold& hold, std::uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  addLocked(hold, bytes);
}

void NotesInFlight::give(const InFlightHold& hold) {
  if (hold.bytes_ == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  held_ -= hold.bytes_;
  if (!hold.shared_) return;
  const auto found = byAddress_.find(hold.origin_);
  if (found == byAddress_.end()) return;
  found->second -= hold.bytes_;
  if (found->second == 0) byAddress_.erase(found);
}

}  // namespace quorix::server
