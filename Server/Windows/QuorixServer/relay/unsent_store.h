// The undelivered-note store UnSentMsg: a compound file with one stream per
// note that some recipient did not get, beside the notes' body files. When a
// PC announces itself, a forwarding pass delivers every kept note that still
// names it, posts a receipt to the note's sender, and takes the PC out of
// the note's failed lists; a note nobody is waiting for any more leaves the
// store with its body file, and one older than ten days is dropped.
//
// The store's busy mark (in the context) is held only while the store is
// read or written, never while a note goes over the network, so a PC that
// is slow to take its notes keeps no other note out of the store. A pass
// runs in three steps:
//   1. holding the mark: reads the notes that are to go to the PC now;
//   2. without it: delivers them (each at the PC's delivery lane, in the
//      order the server received them) and posts the receipts;
//   3. holding the mark again: writes the new store from the store as it is
//      then (notes stored meanwhile included), taking the PC out of the
//      failed lists of the notes it got, and dropping the expired notes.
// Passes for different PCs may overlap: step 3 changes only what its own
// deliveries changed, on the notes as they stand, found by their body
// file. For one PC at most one pass runs and one waits (ForwardingPasses).
//
// Step 3 never loses a note:
//   1. the new store temp_UnSentMsg is always created fresh (a copy left by
//      an interrupted pass is replaced, never written on);
//   2. the new store is committed and closed, then renamed over the old one
//      in one atomic step, and the folder is synced;
//   3. only then are the body files of the notes that left deleted.
// A pass that fails before the rename removes temp_UnSentMsg and leaves the
// store and every body file as they were (the notes it delivered are
// delivered, and their receipts posted, again at the next pass). A stream
// that cannot be decoded is carried over byte for byte, never dropped.
//
// What the store holds is also kept in memory (unsent_index.h): an
// announcement finds there whether a PC has notes waiting, and only then
// is a pass run, on a thread of the forwarding queue. The store is bounded
// (kept_notes.h): a note that would pass a bound is not stored.
#pragma once

#include <cstdint>
#include <string>

#include "Server/Windows/QuorixServer/core/ip_address.h"
#include "Server/Windows/QuorixServer/relay/message_record.h"

namespace quorix::server {

struct ServerContext;

// A note waits at most this long after its receive time; exactly this old it is kept.
inline constexpr std::int64_t kUnsentExpirySeconds = 864'000;

// Stores the note (with its failed lists) in a new stream. 0 stored; 0xFFFE
// not stored (logged; a store that exists but cannot be opened is never
// replaced; a note that would pass a bound of the store is refused; it
// counts against the whole store only, as its address is not known). The
// caller deletes the body of a note that was not stored.
std::uint32_t AddFailedMessage(ServerContext& context, const MessageRecord& record);

// The forwarding pass for the PC at this address, on the caller's thread.
// 0 when the pass is done or there is no store; 0xFFFE when it was
// abandoned (store unchanged).
std::uint32_t SendUnSentMessage(ServerContext& context, IpAddress address);
// The same for the PC of this name.
std::uint32_t SendUnSentMessageTo(ServerContext& context, const std::string& pcName);

// An announcement of the PC: when a stored note waits for it (or one has
// expired), its pass is queued on the forwarding queue; returns at once.
void ScheduleUnSentMessage(ServerContext& context, const std::string& pcName);
// The same for the PC at this address (its name looked up first).
void ScheduleUnSentMessage(ServerContext& context, IpAddress address);

// One delivery of a stored note to the PC, without a second attempt.
// 1 delivered; 0 not (logged).
int UnSentMessageDispatcher(ServerContext& context, const MessageRecord& record, const std::string& pcName);

}  // namespace quorix::server
