// The undelivered-note store UnSentMsg: a compound file with one stream per
// note that some recipient did not get, beside the notes' body files. When a
// PC announces itself, a forwarding pass delivers every kept note that still
// names it, posts a receipt to the note's sender, and takes the PC out of
// the note's failed lists; a note nobody is waiting for any more leaves the
// store with its body file, and one older than ten days is dropped.
//
// A pass never loses a note:
//   1. it holds the store's busy mark (in the context) from the moment it opens the store
//      until the new store has replaced the old one;
//   2. the new store temp_UnSentMsg is always created fresh (a copy left by
//      an interrupted pass is replaced, never written on);
//   3. the new store is committed and closed, then renamed over the old one
//      in one atomic step, and the folder is synced;
//   4. only then are the body files of the notes that left deleted.
// A pass that fails before step 3 removes temp_UnSentMsg and leaves the
// store and every body file as they were (the notes it delivered are
// delivered, and their receipts posted, again at the next pass). A stream
// that cannot be decoded is carried over byte for byte, never dropped.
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
// replaced).
std::uint32_t AddFailedMessage(ServerContext& context, const MessageRecord& record);

// The forwarding pass for the PC at this address. 0 when the pass is done
// or there is no store; 0xFFFE when it was abandoned (store unchanged).
std::uint32_t SendUnSentMessage(ServerContext& context, IpAddress address);

// One delivery of a stored note to the PC, without a second attempt.
// 1 delivered; 0 not (logged).
int UnSentMessageDispatcher(ServerContext& context, const MessageRecord& record, const std::string& pcName);

}  // namespace quorix::server
