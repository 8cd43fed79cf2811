// The poll answer's inventory: the local PC's snapshot, collected through the
// inventory library and serialised as an InventoryBuffer at every poll. When
// no buffer can be built the answer to SYSTEM_INFO carries its code alone.
#pragma once

#include "Client/Quorix/link/inventory_snapshot.h"
#include "Client/Quorix/link/poll_answer.h"

namespace quorix::client {

class LocalInventorySource : public InventorySource {
 public:
  std::vector<std::uint8_t> collectInventoryBuffer() override {
    InventorySnapshot snapshot;
    snapshot.Collect();
    const InventoryWriteResult result = snapshot.Serialize();
    if (result != InventoryWriteResult::Complete && result != InventoryWriteResult::Trimmed) return {};
    return std::vector<std::uint8_t>(snapshot.buffer(), snapshot.buffer() + snapshot.bufferLength());
  }
};

}  // namespace quorix::client
