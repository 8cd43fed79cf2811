// The receipt store UnSentAck: one stream per receipt that could not be
// posted. Nothing in the system reads it back. It has its own busy mark,
// held from the moment it is opened until it is released.
#pragma once

#include <cstdint>
#include <mutex>

#include "Server/Windows/QuorixServer/relay/unsent_records.h"

namespace quorix::server {

// Writes the receipt into a new stream. 0 stored; 0xFFFE not stored
// (logged; a store that cannot be opened is never replaced).
std::uint32_t AddFailedACK(const UnsentAckRecord& record);

// The receipt store's busy mark.
std::mutex& receiptStoreMark();

}  // namespace quorix::server
