// The receipt store UnSentAck: one stream per receipt that could not be
// posted. Nothing in the system reads it back. It has its own busy mark in
// the context, held from the moment it is opened until it is released.
#pragma once

#include <cstdint>

#include "Server/Windows/QuorixServer/relay/unsent_records.h"

namespace quorix::server {

struct ServerContext;

// Writes the receipt into a new stream. 0 stored; 0xFFFE not stored
// (logged; a store that cannot be opened is never replaced).
std::uint32_t AddFailedACK(ServerContext& context, const UnsentAckRecord& record);

}  // namespace quorix::server
