#include "library_heap.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace quorix::hardware {

namespace {

// Negative: no failures planned. Otherwise the number of allocations that
// still succeed.
std::atomic<long> allocationsBeforeFailure{-1};

bool allocationPermitted() {
  long left = allocationsBeforeFailure.load(std::memory_order_relaxed);
  if (left < 0) return true;
  if (left == 0) return false;
  allocationsBeforeFailure.store(left - 1, std::memory_order_relaxed);
  return true;
}

}  // namespace

void* allocateZeroed(std::size_t size) {
  if (!allocationPermitted()) return nullptr;
  return std::calloc(1, size == 0 ? 1 : size);
}

char* allocateText(std::string_view text, std::size_t minimumSize) {
  const std::size_t size = std::max(minimumSize, text.size() + 1);
  auto* block = static_cast<char*>(allocateZeroed(size));
  if (block != nullptr && !text.empty()) std::memcpy(block, text.data(), text.size());
  return block;
}

void releaseBlock(void* block) { std::free(block); }

void failAllocationsAfter(long count) {
  allocationsBeforeFailure.store(count < 0 ? 0 : count, std::memory_order_relaxed);
}

void resetAllocationFailures() { allocationsBeforeFailure.store(-1, std::memory_order_relaxed); }

}  // namespace quorix::hardware
