// A note in the undelivered-note store from the moment it has been read
// whole: its record goes into the store, naming every recipient in its
// failed lists, before the first delivery starts; each recipient that gets
// it is taken out of the stored lists; the record leaves the store when
// nobody waits for it any more. A note the server has read and kept is
// therefore never only in memory: whatever ends the server (SIGTERM, kill
// -9, a lost disk write), it is still in the store for every recipient not
// known to have it, and the store delivers it when they announce themselves
// (the same recipient may then get it twice, never none). A note the store
// has no room for, or cannot write, goes only to the PCs that run, and its
// sender is told.
//
// The records keep the store's layout: a note being delivered is a stored
// note like any other. That it is being delivered is known in memory only
// (UnsentIndex::beginDelivery), so the forwarding passes leave it alone,
// and after a restart nothing is being delivered any more.
//
// Every function here takes the store's busy mark for its own time only.
// The records of notes relayed at once go into the store together: the
// thread that finds the store free writes every change waiting at that
// moment, its own among them, with one commit of the store file (a commit
// syncs the file, which costs far more than the writes).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "Server/Windows/QuorixServer/relay/message_record.h"
#include "Server/Windows/QuorixServer/relay/unsent_index.h"

namespace quorix::server {

struct ServerContext;

enum class KeptUpdate { Kept, Left, Failed };

// One change of a stored note: a new record, or its new failed lists.
struct KeptChange {
  const MessageRecord* record = nullptr;
  std::uint32_t origin = 0;
  bool isNew = false;
  KeptUpdate outcome = KeptUpdate::Failed;
  bool diskFull = false;  // it failed because the disk was full
  // It failed, and what the store holds of the note is not known: the
  // store's commit failed and the store could not be read back. Its body
  // must stay, as the store may name it.
  bool inDoubt = false;
  bool done = false;
};

// The changes waiting to be written, and whether a thread writes now.
class KeptChanges {
 public:
  // Returns once the change has been written (with the others waiting).
  void apply(ServerContext& context, KeptChange& change);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<KeptChange*> pending_;
  bool writing_ = false;
};

// Under the busy mark: builds the index again from the store when it does
// not describe the store file as it is. False when the store exists but
// cannot be read (logged under function).
bool indexUnsentStore(ServerContext& context, const char* function);

// Sets room aside for a note of bytes (its record and body) from origin
// (host order; 0: not known), within the store's bounds and the margin its
// file system keeps free, as the index knows the store (never waiting for a
// write of the store under way). RoomRefusal::None and the room, or the bound met
// (logged under AddFailedMessage with what the store holds).
RoomRefusal reserveStoreRoom(ServerContext& context, std::uint32_t origin, const std::string& sender,
                             std::uint64_t bytes, StoreRoom& out);

// For a note the store has no room for, read all the same for the PCs that
// run: sets room aside for its body of bodyBytes from origin while it is
// delivered (UnsentIndex::reserveTransit). False when there is none
// (logged under ReadDataToMessageRecord); out is then left as it was.
bool reserveTransitRoom(ServerContext& context, std::uint32_t origin, const std::string& sender,
                        std::uint64_t bodyBytes, StoreRoom& out);

// The error.log message of a refusal.
const char* refusalMessage(RoomRefusal refusal);

// Writes the record into a new stream of the store (created when missing).
// 0 stored; 0xFFFE not (logged under AddFailedMessage; diskFull, when
// given, tells whether the disk was full; inDoubt, when given, whether the
// store may hold the record all the same, so that its body must stay).
//
// A commit of the store that fails may have failed after its header was
// written (a failed sync): its outcome is settled before it is reported.
// The store is read back once it is synced, and each change of the batch
// counts as what the store then holds: a record that is there is kept, one
// that is not is not. Only when the store can be neither synced nor read
// back does a change stay in doubt.
std::uint32_t keepNote(ServerContext& context, const MessageRecord& record, std::uint32_t origin,
                       bool* diskFull = nullptr, bool* inDoubt = nullptr);

// The stored record of the note with this record's body file takes the
// record's failed lists; with none left, the record leaves the store (its
// body file is the caller's to delete). A record no longer in the store is
// stored again when someone still waits.
KeptUpdate updateKeptNote(ServerContext& context, const MessageRecord& record, std::uint32_t origin);

}  // namespace quorix::server
