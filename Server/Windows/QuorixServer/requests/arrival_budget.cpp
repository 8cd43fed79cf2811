#include "Server/Windows/QuorixServer/requests/arrival_budget.h"

namespace quorix::server {

namespace {

std::size_t beyond(std::size_t held, std::size_t allowance) { return held > allowance ? held - allowance : 0; }

}  // namespace

bool ArrivalHold::grow(std::size_t bytes) {
  if (bytes == 0) return true;
  if (budget_ != nullptr && !budget_->reserveFor(held_, held_ + bytes)) return false;
  held_ += bytes;
  return true;
}

void ArrivalHold::release() {
  if (budget_ != nullptr && held_ != 0) budget_->releaseFor(held_);
  held_ = 0;
}

void ArrivalBudget::setBound(std::size_t bound, std::size_t allowance) {
  std::lock_guard<std::mutex> lock(mutex_);
  bound_ = bound;
  allowance_ = allowance;
}

std::size_t ArrivalBudget::bound() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bound_;
}

std::size_t ArrivalBudget::allowance() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return allowance_;
}

std::size_t ArrivalBudget::reserved() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reserved_;
}

std::uint64_t ArrivalBudget::refusals() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refusals_;
}

bool ArrivalBudget::reserveFor(std::size_t before, std::size_t after) {
  bool tell = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t more = beyond(after, allowance_) - beyond(before, allowance_);
    if (reserved_ <= bound_ && more <= bound_ - reserved_) {
      reserved_ += more;
      return true;
    }
    ++refusals_;
    tell = !refusalTold_;
    refusalTold_ = true;
  }
  if (tell && onRefusal_) onRefusal_();
  return false;
}

void ArrivalBudget::releaseFor(std::size_t held) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::size_t given = beyond(held, allowance_);
  reserved_ = given < reserved_ ? reserved_ - given : 0;
  if (reserved_ == 0) refusalTold_ = false;
}

}  // namespace quorix::server
