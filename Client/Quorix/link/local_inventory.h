// The poll answer's inventory: the local PC's snapshot, collected through the
// inventory library and serialised as an InventoryBuffer. The server's walk
// asks every PC for it every second or two, so a buffer collected within
// the last ten seconds answers again: an idle client does not collect the
// whole inventory (a few dozen system calls, and every text converted) for
// each poll, and what the server stores is at most that old. When no
// buffer can be built the answer to SYSTEM_INFO carries its code alone.
#pragma once

#include <chrono>
#include <mutex>

#include "Client/Quorix/link/inventory_snapshot.h"
#include "Client/Quorix/link/poll_answer.h"

namespace quorix::client {

inline constexpr std::chrono::seconds kInventoryReuse{10};

class LocalInventorySource : public InventorySource {
 public:
  std::vector<std::uint8_t> collectInventoryBuffer() override {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    if (!buffer_.empty() && now - collectedAt_ < kInventoryReuse) return buffer_;
    buffer_.clear();
    InventorySnapshot snapshot;
    snapshot.Collect();
    const InventoryWriteResult result = snapshot.Serialize();
    if (result != InventoryWriteResult::Complete && result != InventoryWriteResult::Trimmed) return {};
    buffer_.assign(snapshot.buffer(), snapshot.buffer() + snapshot.bufferLength());
    collectedAt_ = now;
    return buffer_;
  }

 private:
  std::mutex mutex_;
  // The last buffer built (empty when none is to be used again) and when.
  std::vector<std::uint8_t> buffer_;
  std::chrono::steady_clock::time_point collectedAt_;
};

}  // namespace quorix::client
