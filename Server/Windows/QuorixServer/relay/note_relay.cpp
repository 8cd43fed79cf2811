#include "Server/Windows/QuorixServer/relay/note_relay.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/file_copy.h"
#include "Platform/file_io.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/relay/delivery_lanes.h"
#include "Server/Windows/QuorixServer/relay/note_delivery.h"
#include "Server/Windows/QuorixServer/relay/note_reader.h"
#include "Server/Windows/QuorixServer/relay/recipient_lists.h"
#include "Server/Windows/QuorixServer/relay/relay_settings.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"
#include "Server/Windows/QuorixServer/relay/unsent_store.h"

namespace quorix::server {

namespace {

constexpr const char* kDispatcher = "MessageDispatcher";

// The recipients of a note in the order they are walked: To, then (from
// version 0x0300 on) Cc and the third list; a name as often as it stands.
struct Walk {
  std::vector<std::string> names;
  std::vector<int> lists;  // 0 To, 1 Cc, 2 the third list
};
Walk recipientsInOrder(const MessageRecord& record) {
  Walk walk;
  const std::string* lists[] = {&record.to, &record.cc, &record.third};
  const int count = record.hasFullForm() ? 3 : 1;
  for (int list = 0; list < count; ++list) {
    for (std::string& name : splitRecipients(*lists[list])) {
      walk.names.push_back(std::move(name));
      walk.lists.push_back(list);
    }
  }
  return walk;
}

// One recipient's delivery: two attempts, the second after its address was
// looked up again, or one when the walk's previous recipient was this very
// name and it failed (a name repeated right after its own failure). False
// when neither went out, or the server stops first.
bool deliverWithAttempts(ServerContext& context, const std::string& name, const std::vector<std::uint8_t>& frame,
                         const MessageRecord& record, bool oneAttempt) {
  const int attempts = oneAttempt ? 1 : 2;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    // The server is stopping: the PC is kept for a later delivery.
    if (!context.state.sleepUnlessStopping(context.relay.beforeAttempt)) return false;
    if (SendMessageToClientEx(context, name, frame, record) == 0) return true;
    WriteMsgLog(context, EventLog::Message, kDispatcher,
                "Message send failed. Recipient = <" + escapeLogText(name) + ">; From = <" +
                    escapeLogText(record.sender) + ">\n");
    WriteErrorLog(context, quotedFunction(kDispatcher), "Unable to send message to the client", "", 0);
    if (attempt < attempts) RefreshSystemAddress(context, name);
  }
  return false;
}

// Queues the note's delivery to every recipient, each at its PC's lane. The
// record and the frame must stay until the batch completes.
std::shared_ptr<DeliveryLanes::Batch> queueDeliveries(ServerContext& context, const MessageRecord& record,
                                                      const std::vector<std::uint8_t>& frame, const Walk& walk) {
  // Outcomes as they come: a repeated name reads its forerunner's, which
  // ran before it in the same lane.
  auto failed = std::make_shared<std::vector<std::atomic<bool>>>(walk.names.size());
  std::vector<DeliveryLanes::Job> jobs;
  jobs.reserve(walk.names.size());
  for (std::size_t i = 0; i < walk.names.size(); ++i) {
    jobs.push_back({walk.names[i], [&context, &record, &frame, &walk, failed, i] {
                      const bool oneAttempt = i > 0 && walk.names[i - 1] == walk.names[i] && (*failed)[i - 1];
                      const bool delivered = deliverWithAttempts(context, walk.names[i], frame, record, oneAttempt);
                      (*failed)[i] = !delivered;
                      return delivered;
                    }});
  }
  return context.deliveryLanes.deliver(std::move(jobs));
}

// The body of a note read while the server's folder changed lies in the
// old folder: it moves to the folder in force, under the same name (the
// folder's copy, if the change caught it half written, is replaced). Run
// under the note lock. False when the body could not be moved (logged).
bool keepBodyInStoreFolder(ServerContext& context, TcpRequest& request, MessageRecord& record) {
  const std::string name = bodyFileName(record.bodyPath);
  const std::string current = bodyFileOf(context, name);
  if (current == record.bodyPath) return true;
  platform::FileStatus status = makeUnsentFolder(context);
  if (status.ok()) status = platform::copyFileToEnd(record.bodyPath, current, 0600).status;
  if (!status.ok()) {
    ReportFailure(context, "ReadDataToMessageRecord", "Unable to read data buffer", request.peerText, kSeverityAbandon,
                  status.error);
    (void)platform::removeFile(record.bodyPath);
    return false;
  }
  (void)platform::removeFile(record.bodyPath);
  record.bodyPath = current;
  return true;
}

// Deletes the body of a note that left (delivered to everyone, or not
// stored), under the note lock.
void dropBody(ServerContext& context, const MessageRecord& record) {
  std::lock_guard<std::recursive_mutex> lock(context.locks.notes);
  deleteBodyFile(context, record.bodyPath);
}

// Relays one note that has been read: waits for its deliveries (queued
// with the note), keeps what failed in the store, and reports to the sender
// of a MESSAGE note, whose report goes at the sender's lane.
void MessageDispatcher(ServerContext& context, MessageRecord& record, int kind, const Walk& walk,
                       const std::shared_ptr<DeliveryLanes::Batch>& batch) {
  std::string failed[3];
  if (batch) {
    const std::vector<bool> delivered = batch->wait();
    for (std::size_t i = 0; i < walk.names.size(); ++i) {
      if (!delivered[i]) failed[walk.lists[i]] += walk.names[i] + ";";
    }
  } else {
    // A note that cannot be framed reaches nobody; every recipient is reported.
    for (std::size_t i = 0; i < walk.names.size(); ++i) failed[walk.lists[i]] += walk.names[i] + ";";
  }
  record.failedTo = failed[0];
  record.failedCc = failed[1];
  record.failedThird = failed[2];
  // A note the store does not take (logged there) is never delivered to
  // those PCs: its body goes now; the report still names them.
  if (!record.anyFailed() || AddFailedMessage(context, record) != 0) dropBody(context, record);
  context.state.sleepUnlessStopping(context.relay.beforeReport);
  if (kind == kMessageKindNote) {
    context.deliveryLanes.deliverNow(record.sender, [&] {
      return SendACKToSender(context, record, failed[0], failed[1], failed[2]) == 0;
    });
  }
}

}  // namespace

int ProcessMessage(ServerContext& context, TcpRequest& request, int kind) {
  MessageRecord record;
  if (ReadDataToMessageRecord(context, request, record) != 0) return 1;
  // The entry leaves the queue however the relay ends: a note whose relay
  // was cut short by an exception is not taken for one still under way.
  struct ReleasedAtEnd {
    ServerContext& context;
    std::optional<MessageQueue::Entry> entry;
    ~ReleasedAtEnd() {
      if (!entry) return;
      std::lock_guard<std::recursive_mutex> lock(context.locks.notes);
      context.notes.ReleaseQueueEntry(*entry);
    }
  } released{context, std::nullopt};
  Walk walk;
  std::vector<std::uint8_t> frame;
  // Whatever ends the relay, what the deliveries use stays until they ended.
  struct DeliveriesEnded {
    std::shared_ptr<DeliveryLanes::Batch> batch;
    ~DeliveriesEnded() {
      if (batch) batch->waitUntilDone();
    }
  } deliveries;
  {
    std::lock_guard<std::recursive_mutex> lock(context.locks.notes);
    if (!keepBodyInStoreFolder(context, request, record)) return 1;
    released.entry = context.notes.AddToMessageQueue(std::move(record));
    walk = recipientsInOrder(**released.entry);
    // Queued in the order the notes were taken up, in every lane at once.
    if (ConstructMessageBuffer(context, **released.entry, frame)) {
      deliveries.batch = queueDeliveries(context, **released.entry, frame, walk);
    }
  }
  MessageDispatcher(context, **released.entry, kind, walk, deliveries.batch);
  return 0;
}

int SendACKToSender(ServerContext& context, const MessageRecord& record, const std::string& failedTo,
                    const std::string& failedCc, const std::string& failedThird) {
  DeliveryReport report{record.noteId, failedTo, failedCc, failedThird};
  ByteWriter out;
  out.writeU16(MESSAGE_ACK);
  if (!encodeDeliveryReport(report, record.hasFullForm(), out)) {
    ReportFailure(context, "SendACKToSender", "Unable to allocate for buffer", record.to, kSeverityAbandon, EMSGSIZE);
    return 1;
  }
  if (SendMessageToClient(context, record.sender, out.bytes()) != 0) {
    WriteMsgLog(context, EventLog::Message, "SendACKToSender",
                "Message ACK failed to <" + escapeLogText(record.sender) + ">\n");
    return 1;
  }
  return 0;
}

}  // namespace quorix::server
