// The note relay: reads a note from its sender's connection, keeps its body
// in a file of the store folder and its record in the undelivered-note
// store (naming every recipient, kept_notes.h), delivers it to every PC of
// its To, Cc and third lists (two attempts each, the second after a new
// address look-up; a name that is no PC the server knows fails at once),
// takes each PC that got it out of the stored record, and sends the sender
// of a MESSAGE note its delivery report. What nobody waits for any more
// leaves the store; the rest stays there for later delivery. A note the
// store cannot keep is still delivered to the PCs that run, and its sender
// is told by a notice which ones it will not reach (and why: the store is
// at one of its bounds, the disk was full, or the store could not be
// written). A note the server posted itself that the store has no room for
// goes to the PCs that run only.
//
// Many notes are relayed at once, none of them on its sender's request
// thread for longer than it takes to read and keep it:
//   - the note is read whole (within its caps) before anything is locked,
//     so a sender that sends slowly holds up only its own note;
//   - once its record is in the store (or the store cannot keep it), the
//     sender's request ends: its connection is closed, and everything else
//     happens on the delivery lanes' own threads (note_dispatch.h), so a
//     recipient that is slow or silent holds no request thread at all;
//   - the context's note lock is held only for a moment: to enter the note
//     into the queue of notes being relayed and queue its deliveries in the
//     lanes of its recipients (delivery_lanes.h), and for a body moved into
//     the store folder, which a change of the server's folder must not meet
//     half done; a body deleted at the end of a relay is kept from such a
//     change by a lock of its own, shared by the relays;
//   - each delivery goes when its recipient's lane comes to it, so every PC
//     gets its notes in the order the server took them up, and a PC that is
//     slow to take a note holds up only the notes for itself; one note runs
//     at most a share of its deliveries at once (RelaySettings);
//   - the notes on their way hold at most a bound of memory (and of bodies
//     the store does not keep), each peer address its even share of it
//     (notes_in_flight.h): a note beyond its share is refused before its
//     body is read, and its sender told, so no request waits for a relay.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "Server/Windows/QuorixServer/relay/message_record.h"
#include "Server/Windows/QuorixServer/relay/notes_in_flight.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"

namespace quorix::server {

struct ServerContext;

// A note being relayed, and its part of the notes on their way: its record
// and frame in memory, and its body when the store does not keep it.
struct QueuedNote {
  MessageRecord record;
  InFlightHold inFlight;
};

// The notes being relayed, in the order they were read. Entries are added
// and removed under the note lock; the record of an entry is used by its
// relay alone, and stays where it is while other entries come and go.
class MessageQueue {
 public:
  using Entry = std::list<QueuedNote>::iterator;

  Entry AddToMessageQueue(MessageRecord record, InFlightHold inFlight) {
    return entries_.insert(entries_.end(), QueuedNote{std::move(record), std::move(inFlight)});
  }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  // Drops the entry once its relay has ended; its part of the notes on
  // their way goes back.
  void ReleaseQueueEntry(Entry entry) { entries_.erase(entry); }

 private:
  std::list<QueuedNote> entries_;
};

// The end of one note's relay: every delivery done, the store brought up
// to date, the body file dropped or kept, the sender's report sent (or
// failed). Any thread may wait for it.
class RelayEnd {
 public:
  void markEnded();
  void wait() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool ended_ = false;
};

// Reads the note, keeps it and starts its relay; kind is kMessageKindNote
// (MESSAGE: the sender gets a delivery report) or kMessageKindApi
// (API_MESSAGE: none). 0 when it was read and its relay started (end, when
// given, tells when that relay ends); 1 when it could not be read, or was
// refused (nothing is delivered and no report is sent). Returns once the
// note is kept, without waiting for any recipient.
int ProcessMessage(ServerContext& context, TcpRequest& request, int kind, std::shared_ptr<RelayEnd>* end = nullptr);

// MESSAGE_ACK with the three failed lists to the PC named as the note's
// sender. 0 sent; 1 not (logged to msg.log).
int SendACKToSender(ServerContext& context, const MessageRecord& record, const std::string& failedTo,
                    const std::string& failedCc, const std::string& failedThird);

}  // namespace quorix::server
