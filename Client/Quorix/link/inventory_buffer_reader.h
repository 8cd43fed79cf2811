// The one reader of an InventoryBuffer (layout in inventory_buffer.h).
// Every length and count is checked against the bytes that remain before
// anything is copied; a field that runs past its item is an error, never a
// read beyond it. Bytes after the last field of an item, or after the
// software item, are ignored.
#pragma once

#include <cstdint>
#include <span>

#include "Client/Quorix/link/inventory_report.h"

namespace quorix {

enum class InventoryReadError {
  None,
  NoItems,           // item count 0: a machine without a stored inventory
  BadItemCount,      // an item count other than 0 or 2
  ShortInput,        // the buffer ends inside the item count or an item length
  BadItemLength,     // an item length runs past the buffer
  TruncatedItem,     // a field runs past the end of its item
};

const char* describe(InventoryReadError error);

// Fills report from bytes; on an error report holds what was read so far.
InventoryReadError readInventoryBuffer(std::span<const std::uint8_t> bytes, InventoryReport& report);

}  // namespace quorix
