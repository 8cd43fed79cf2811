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
#include "Server/Windows/QuorixServer/relay/kept_notes.h"
#include "Server/Windows/QuorixServer/relay/notice_notes.h"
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
// name and it failed (a name repeated right after its own failure). A name
// that is no PC the server knows fails at once, without pauses. False when
// neither went out, or the server stops first.
bool deliverWithAttempts(ServerContext& context, const std::string& name, const std::vector<std::uint8_t>& frame,
                         const MessageRecord& record, bool oneAttempt) {
  const int attempts = oneAttempt ? 1 : 2;
  const auto failedAttempt = [&] {
    WriteMsgLog(context, EventLog::Message, kDispatcher,
                "Message send failed. Recipient = <" + escapeLogText(name) + ">; From = <" +
                    escapeLogText(record.sender) + ">\n");
    WriteErrorLog(context, quotedFunction(kDispatcher), "Unable to send message to the client", "", 0);
  };
  if (FindSystemByName(context, name).isNone()) {
    WriteErrorLog(context, quotedFunction("SendMessageToClientEx"), "Can't get IP address for:", name, 0);
    failedAttempt();
    return false;
  }
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    // The server is stopping: the PC is kept for a later delivery.
    if (!context.state.sleepUnlessStopping(context.relay.beforeAttempt)) return false;
    if (SendMessageToClientEx(context, name, frame, record) == 0) return true;
    failedAttempt();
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
  return context.deliveryLanes.deliver(std::move(jobs), context.relay.deliveriesPerNote);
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

// The failed lists: every name of the walk that has not been delivered, in
// the walk's order, each followed by ";".
void setFailedLists(MessageRecord& record, const Walk& walk, const std::vector<bool>& delivered) {
  std::string failed[3];
  for (std::size_t i = 0; i < walk.names.size(); ++i) {
    if (!delivered[i]) failed[walk.lists[i]] += walk.names[i] + ";";
  }
  record.failedTo = std::move(failed[0]);
  record.failedCc = std::move(failed[1]);
  record.failedThird = std::move(failed[2]);
}

// The recipients of the failed lists, as one list.
std::string failedRecipients(const MessageRecord& record) {
  std::string all = record.failedTo + record.failedCc + record.failedThird;
  if (!all.empty() && all.back() == ';') all.pop_back();
  return all;
}

// The note's place in the store while it is delivered: the record is kept
// before the first delivery and follows them.
struct KeptState {
  bool kept = false;      // the store holds the record
  bool left = false;      // and has let it go: nobody waits
  bool diskFull = false;  // not kept, as the disk was full
  bool inDoubt = false;   // not known to be kept, but the store may name its body
  RoomRefusal refusal = RoomRefusal::None;  // why the store had no room for it
  StoreRoom transit;  // the room its body holds while it is delivered without the store
  std::uint32_t origin = 0;
};

// Relays one note that has been read: waits for its deliveries (queued
// with the note), taking each PC that got it out of the stored record as
// they come, and reports to the sender of a MESSAGE note, whose report
// goes at the sender's lane.
void MessageDispatcher(ServerContext& context, MessageRecord& record, int kind, const Walk& walk,
                       const std::shared_ptr<DeliveryLanes::Batch>& batch, KeptState& kept) {
  std::vector<bool> delivered(walk.names.size(), false);
  const RelaySettings& relay = context.relay;
  if (batch) {
    std::size_t seen = 0;
    while (seen < walk.names.size()) {
      const std::vector<std::size_t> reached = batch->waitForMore(seen);
      for (const std::size_t i : reached) {
        delivered[i] = true;
        reachStep(relay, RelayStep::Delivered);
      }
      if (reached.empty() || !kept.kept || kept.left) continue;
      setFailedLists(record, walk, delivered);
      const KeptUpdate update = updateKeptNote(context, record, kept.origin);
      if (update == KeptUpdate::Left) kept.left = true;
      if (update != KeptUpdate::Failed) reachStep(relay, RelayStep::StoreUpdated);
    }
    // What a delivery threw is thrown here, once all have ended.
    (void)batch->wait();
  }
  // A note that cannot be framed reaches nobody; every recipient is reported.
  setFailedLists(record, walk, delivered);
  if (kept.kept && !kept.left && !record.anyFailed()) {
    kept.left = updateKeptNote(context, record, kept.origin) == KeptUpdate::Left;
  }
  if (kept.left) {
    reachStep(relay, RelayStep::NoteLeftStore);
    dropBody(context, record);
    reachStep(relay, RelayStep::BodyDeleted);
  } else if (!kept.kept) {
    // Not in the store: the PCs not reached will never get it, which its
    // sender learns from a notice; the body goes now.
    if (record.anyFailed() && kind == kMessageKindNote) {
      NoticeFacts facts;
      facts.kind = NoticeKind::NotKept;
      facts.sender = record.sender;
      facts.recipients = failedRecipients(record);
      facts.noteTime = record.receiveTime;
      facts.reason = kept.diskFull ? RoomRefusal::Disk : kept.refusal;
      (void)SendNoticeToSender(context, facts);
    }
    // A body the store may still name stays (one that nothing names goes
    // with the store's sweep of such bodies).
    if (!kept.inDoubt) dropBody(context, record);
  }
  context.state.sleepUnlessStopping(relay.beforeReport);
  if (kind == kMessageKindNote) {
    context.deliveryLanes.deliverNow(record.sender, [&] {
      return SendACKToSender(context, record, record.failedTo, record.failedCc, record.failedThird) == 0;
    });
    reachStep(relay, RelayStep::ReportSent);
  }
}

}  // namespace

int ProcessMessage(ServerContext& context, TcpRequest& request, int kind) {
  MessageRecord record;
  StoreRoom room;
  if (ReadDataToMessageRecord(context, request, record, &room, kind) != 0) return 1;
  {
    std::lock_guard<std::recursive_mutex> lock(context.locks.notes);
    if (!keepBodyInStoreFolder(context, request, record)) return 1;
  }
  // The note is in the store, naming every recipient, before any delivery
  // starts; forwarding passes leave it to this relay until it ends.
  UnsentIndex& index = context.unsentStore.index;
  const std::string body = bodyFileName(record.bodyPath);
  index.beginDelivery(body);
  struct DeliveryEnded {
    ServerContext& context;
    std::string body;
    std::string pcsWaiting;  // the failed lists at the end
    ~DeliveryEnded() {
      // The PCs that announced themselves meanwhile and still wait get
      // their passes now.
      for (const std::string& pc : context.unsentStore.index.endDelivery(body)) {
        if (FindString(pcsWaiting, pc) >= 0) ScheduleUnSentMessage(context, pc);
      }
    }
  } deliveryEnded{context, body, ""};
  Walk walk = recipientsInOrder(record);
  setFailedLists(record, walk, std::vector<bool>(walk.names.size(), false));
  KeptState kept;
  kept.origin = request.peerAddress;
  // A note that got no room in the store goes only to the PCs that run.
  kept.refusal = room.refusal();
  kept.kept = !walk.names.empty() && room.held() &&
              keepNote(context, record, kept.origin, &kept.diskFull, &kept.inDoubt) == 0;
  // A kept note's room is the store's now; the body of one read without
  // room in the store holds its own until it goes.
  if (room.inTransit()) kept.transit = std::move(room);
  room.release();
  if (kept.kept) reachStep(context.relay, RelayStep::NoteKept);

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
    released.entry = context.notes.AddToMessageQueue(std::move(record));
    // Queued in the order the notes were taken up, in every lane at once.
    if (ConstructMessageBuffer(context, **released.entry, frame)) {
      deliveries.batch = queueDeliveries(context, **released.entry, frame, walk);
    }
  }
  MessageRecord& relayed = **released.entry;
  MessageDispatcher(context, relayed, kind, walk, deliveries.batch, kept);
  deliveryEnded.pcsWaiting = relayed.failedTo + relayed.failedCc + relayed.failedThird;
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
