// The relay of one note after it has been read and kept, on the threads of
// the delivery lanes alone: nobody waits for it.
//
// Its deliveries are queued in the lanes of its recipients in one step
// (under the note lock, so that every PC gets its notes in the order the
// server took them up). As each delivery completes, on the lane's thread
// that ran it:
//   - a recipient that got the note is taken out of the stored record
//     (several completions of one note write one after another; one that
//     finds its recipient already written by another writes nothing);
//   - the last one to complete ends the relay: the stored record takes
//     the final failed lists, or leaves the store with the body file when
//     nobody waits any more; a note the store does not hold has its body
//     dropped and its sender told of the PCs it will not reach; the
//     forwarding passes that announcements asked for meanwhile are queued;
//     the delivery report of a MESSAGE note is queued in its sender's lane.
// The relay has ended once the report has gone (or failed), or, for an
// API_MESSAGE note, once the last delivery has completed: the note then
// leaves the queue of notes being relayed and its RelayEnd is marked.
//
// One recipient's delivery: two attempts, the second after its address was
// looked up again, or one when the walk's previous recipient was this very
// name and it failed. A PC that did not answer the first attempt in time
// gets the second only when the look-up found it at another address; a PC
// marked silent gets none (silent_pcs.h). A name that is no PC the server
// knows fails at once, without pauses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Server/Windows/QuorixServer/relay/message_record.h"
#include "Server/Windows/QuorixServer/relay/note_relay.h"
#include "Server/Windows/QuorixServer/relay/unsent_index.h"

namespace quorix::server {

struct ServerContext;

// The recipients of a note in the order they are walked: To, then (from
// version 0x0300 on) Cc and the third list; a name as often as it stands.
struct RecipientWalk {
  std::vector<std::string> names;
  std::vector<int> lists;  // 0 To, 1 Cc, 2 the third list
};
RecipientWalk recipientsInOrder(const MessageRecord& record);

// Sets the failed lists: every name of the walk that has not been
// delivered, in the walk's order, each followed by ";".
void setFailedLists(MessageRecord& record, const RecipientWalk& walk, const std::vector<bool>& delivered);

// The note's place in the store when its relay starts.
struct KeptState {
  bool kept = false;      // the store holds the record, naming every recipient
  bool diskFull = false;  // not kept, as the disk was full
  bool inDoubt = false;   // not known to be kept, but the store may name its body
  RoomRefusal refusal = RoomRefusal::None;  // why the store had no room for it
  StoreRoom transit;  // the room its body holds while it is delivered without the store
  std::uint32_t origin = 0;
};

// Starts the relay of the note: under the note lock, enters it into the
// queue of notes being relayed (with its part of the notes on their way,
// held until the relay ends), builds its frame and queues its deliveries;
// when there is nothing to deliver (no recipient, or a note that cannot be
// framed), ends the relay on the caller's thread. The note's body is under
// delivery in the store's index (UnsentIndex::beginDelivery); the relay's
// end ends that. Returns the relay's end without waiting for it.
std::shared_ptr<RelayEnd> MessageDispatcher(ServerContext& context, MessageRecord record, int kind,
                                            RecipientWalk walk, KeptState kept, InFlightHold inFlight = {});

}  // namespace quorix::server
