// The bounds of the undelivered-note store: what all kept notes take, what
// those of one sender take, and how many notes are kept, each note counted
// as its record and its body file. A note that would pass a bound is not
// kept (its body goes at once), and the log says which bound it met.
//
// The sender is the name the note's envelope gives; names are compared
// without regard to case.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/compound/compound.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"

namespace quorix::server {

struct StoreUsage {
  std::uint64_t bytes = 0;        // every note's record and body
  std::uint32_t notes = 0;        // streams of the store
  std::uint64_t senderBytes = 0;  // the notes of the sender asked about
};

// What the open store holds, in all and for sender. A stream whose record
// cannot be read counts with its own size only.
compound::Result measureStore(compound::Storage& store, const std::string& sender, StoreUsage& out);

// The bound a note of size bytes (record and body) would pass: its
// error.log message, or null when the note fits.
const char* boundPassedBy(const ServerSettings& settings, const StoreUsage& usage, std::uint64_t size);

}  // namespace quorix::server
