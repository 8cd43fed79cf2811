// The poll answer's inventory. The local inventory report (the snapshot of
// the inventory library serialised as an InventoryBuffer) is a library of its
// own that is not part of this build yet; until it is linked the answer to
// SYSTEM_INFO carries the code alone, as it does when a report cannot be
// built.
#pragma once

#include "Client/Quorix/shell/poll_answer.h"

namespace quorix::client {

class LocalInventorySource : public InventorySource {
 public:
  std::vector<std::uint8_t> collectInventoryBuffer() override { return {}; }
};

}  // namespace quorix::client
