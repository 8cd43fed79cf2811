#include "Server/Windows/QuorixServer/relay/note_relay.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/files/file_copy.h"
#include "Platform/files/file_io.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/relay/kept_notes.h"
#include "Server/Windows/QuorixServer/relay/note_delivery.h"
#include "Server/Windows/QuorixServer/relay/note_dispatch.h"
#include "Server/Windows/QuorixServer/relay/note_reader.h"
#include "Server/Windows/QuorixServer/relay/relay_settings.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"

namespace quorix::server {

namespace {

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

}  // namespace

void RelayEnd::markEnded() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

void RelayEnd::wait() const {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return ended_; });
}

int ProcessMessage(ServerContext& context, TcpRequest& request, int kind, std::shared_ptr<RelayEnd>* end) {
  MessageRecord record;
  NoteRoom room;
  if (ReadDataToMessageRecord(context, request, record, &room, kind) != 0) return 1;
  {
    std::lock_guard<std::recursive_mutex> lock(context.locks.notes);
    if (!keepBodyInStoreFolder(context, request, record)) return 1;
  }
  // The note is in the store, naming every recipient, before any delivery
  // starts; forwarding passes leave it to this relay until it ends.
  const std::string body = bodyFileName(record.bodyPath);
  context.unsentStore.index.beginDelivery(body);
  RecipientWalk walk = recipientsInOrder(record);
  setFailedLists(record, walk, std::vector<bool>(walk.names.size(), false));
  KeptState kept;
  kept.origin = request.peerAddress;
  // A note that got no room in the store goes only to the PCs that run.
  kept.refusal = room.store.refusal();
  kept.kept = !walk.names.empty() && room.store.held() &&
              keepNote(context, record, kept.origin, &kept.diskFull, &kept.inDoubt) == 0;
  // A body the store was to keep and did not stays until the relay ends:
  // it counts among the notes on their way from now on.
  if (!kept.kept && room.store.held()) room.inFlight.grow(record.bodyLength);
  // A kept note's room is the store's now; the body of one read without
  // room in the store holds its own until it goes.
  if (room.store.inTransit()) kept.transit = std::move(room.store);
  room.store.release();
  if (kept.kept) reachStep(context.relay, RelayStep::NoteKept);

  std::shared_ptr<RelayEnd> relayEnd;
  try {
    relayEnd = MessageDispatcher(context, std::move(record), kind, std::move(walk), std::move(kept),
                                 std::move(room.inFlight));
  } catch (...) {
    // Not relayed (out of memory): the note waits in the store for the passes.
    (void)context.unsentStore.index.endDelivery(body);
    throw;
  }
  if (end) *end = relayEnd;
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
