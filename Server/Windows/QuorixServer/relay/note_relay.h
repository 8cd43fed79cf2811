// The note relay: reads a note from its sender's connection, keeps its body
// in a file of the store folder, delivers it to every PC of its To, Cc and
// third lists (two attempts each, the second after a new address look-up),
// hands what it could not deliver to the undelivered-note store, and sends
// the sender of a MESSAGE note its delivery report.
//
// Everything here runs on the request thread of the note's connection while
// it holds the context's note lock, so notes are relayed one at a time.
#pragma once

#include <deque>
#include <string>

#include "Server/Windows/QuorixServer/relay/message_record.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"

namespace quorix::server {

struct ServerContext;

// The notes read and waiting for their dispatch; in practice the one note
// being relayed. Used only under the note lock.
class MessageQueue {
 public:
  void AddToMessageQueue(MessageRecord record) { entries_.push_back(std::move(record)); }
  bool empty() const { return entries_.empty(); }
  MessageRecord& head() { return entries_.front(); }
  // 1 when the queue was empty; else drops the head and gives 0.
  int ReleaseQueueEntry();

 private:
  std::deque<MessageRecord> entries_;
};

// Reads the note into the context's queue and relays it. 0 when it was read
// and dispatched; 1 when it could not be read (nothing is delivered and no
// report is sent).
int ProcessMessage(ServerContext& context, TcpRequest& request);

// Relays every queued note until the queue is empty. The context's message
// kind (set by the caller) decides whether the sender gets a report. 0.
int MessageDispatcher(ServerContext& context, MessageQueue& queue);

// MESSAGE_ACK with the three failed lists to the PC named as the note's
// sender. 0 sent; 1 not (logged to msg.log).
int SendACKToSender(ServerContext& context, const MessageRecord& record, const std::string& failedTo,
                    const std::string& failedCc, const std::string& failedThird);

}  // namespace quorix::server
