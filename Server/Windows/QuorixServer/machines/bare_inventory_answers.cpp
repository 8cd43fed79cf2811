#include "Server/Windows/QuorixServer/machines/bare_inventory_answers.h"

namespace quorix::server {

bool BareInventoryAnswers::answeredBare(std::uint32_t address) {
  std::lock_guard lock(mutex_);
  if (logged_.count(address) != 0) return false;
  if (logged_.size() >= kMaxBareInventoryPcs) logged_.clear();
  logged_.insert(address);
  return true;
}

void BareInventoryAnswers::inventoryCame(std::uint32_t address) {
  std::lock_guard lock(mutex_);
  logged_.erase(address);
}

}  // namespace quorix::server
