#include "Server/Windows/QuorixServer/relay/unsent_store.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "Platform/files/file_io.h"
#include "Platform/files/folder_list.h"
#include "Server/Windows/QuorixServer/machines/host_lookup.h"
#include "Server/Windows/QuorixServer/relay/delivery_lanes.h"
#include "Server/Windows/QuorixServer/relay/forwarding_passes.h"
#include "Server/Windows/QuorixServer/relay/note_delivery.h"
#include "Server/Windows/QuorixServer/relay/receipt_notes.h"
#include "Server/Windows/QuorixServer/relay/receipt_store.h"
#include "Server/Windows/QuorixServer/relay/recipient_lists.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/relay/kept_notes.h"
#include "Server/Windows/QuorixServer/relay/store_streams.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"
#include "Server/Windows/QuorixServer/relay/unsent_records.h"

namespace quorix::server {

namespace {

const char* streamFailure(StreamStep step) {
  return step == StreamStep::Open ? "Error opening stream " : "Unable to read to stream ";
}

bool expired(ServerContext& context, const MessageRecord& record) {
  return context.clock->now() - static_cast<std::int64_t>(record.receiveTime) > kUnsentExpirySeconds;
}

// A stored note, recognised from one reading of the store to the next
// (when its stream has a new name): its body file, which is its own, and
// the fields no pass changes.
using NoteKey = std::tuple<std::string, std::uint32_t, std::uint32_t, std::string>;
NoteKey keyOf(const MessageRecord& record) {
  return {bodyFileName(record.bodyPath), record.receiveTime, record.noteId, record.sender};
}

// Step 1 of a pass, under the busy mark: the notes of the store that are
// to go to the PC now, found through the index (a note being delivered by
// its relay is left to it). Streams that cannot be read as notes are left
// to step 3, which carries them over and logs them.
enum class Collected { Notes, NoStore, Failed };
Collected collectNotesFor(ServerContext& context, const std::string& pcName, std::vector<MessageRecord>& out) {
  std::lock_guard<std::mutex> busy(context.stores.unsent);
  if (!indexUnsentStore(context, "SendUnSentMessage")) return Collected::Failed;
  const std::vector<IndexedNote> wanted =
      context.unsentStore.index.notesFor(pcName, context.clock->now(), kUnsentExpirySeconds);
  compound::Storage store;
  const compound::Result opened = openUnsentStore(context, compound::Access::read, store);
  if (opened == compound::Result::fileNotFound) return Collected::NoStore;
  if (opened != compound::Result::ok) {
    logUnsentStoreError(context, "SendUnSentMessage", "SetCurrentDirectory failed", compound::describe(opened));
    return Collected::Failed;
  }
  for (const IndexedNote& note : wanted) {
    compound::ElementInfo info;
    compound::Stream stream;
    const std::u16string name = NarrowToWide(note.stream);
    compound::Result read = store.openStream(name, compound::Access::read, stream);
    if (read == compound::Result::ok) read = stream.stat(info);
    (void)stream.release();
    std::vector<std::uint8_t> bytes;
    if (read == compound::Result::ok) read = readWholeStream(store, name, info.size, bytes);
    if (read != compound::Result::ok) {
      logUnsentStoreError(context, "SendUnSentNote", "Unable to read to stream ", compound::describe(read));
      return Collected::Failed;
    }
    MessageRecord record;
    if (UnpackNoteRecord(record, bytes.data(), static_cast<std::uint32_t>(bytes.size())) != 1) continue;
    out.push_back(std::move(record));
  }
  return Collected::Notes;
}

void postReceipt(ServerContext& context, const MessageRecord& record, const std::string& pcName) {
  UnsentAckRecord receipt;
  receipt.version = record.version;
  receipt.noteSender = record.sender;
  receipt.recipient = pcName;
  receipt.noteTime = record.receiveTime;
  receipt.deliveryTime = static_cast<std::uint32_t>(context.clock->now());
  if (SendACKForUnSentNote(context, receipt) != 0) AddFailedACK(context, receipt);
}

// Step 2, without the mark: delivers the notes to the PC, oldest first, in
// the PC's lane, and posts a receipt for each one delivered. The notes
// delivered and receipted. Once the server stops, no more receipts are
// posted (each is a note of its own, and the end would wait for hundreds of
// them): the notes not receipted count as not delivered, so the store keeps
// them and the PC may get them again after a restart, never none.
std::set<NoteKey> deliverCollected(ServerContext& context, std::vector<MessageRecord>& notes,
                                   const std::string& pcName) {
  std::stable_sort(notes.begin(), notes.end(), [](const MessageRecord& a, const MessageRecord& b) {
    return a.receiveTime < b.receiveTime;
  });
  std::vector<DeliveryLanes::Job> jobs;
  for (const MessageRecord& note : notes) {
    jobs.push_back({pcName, [&context, &note, &pcName] {
                      // The server stops: the note waits for a later pass.
                      return !context.state.stopping() && UnSentMessageDispatcher(context, note, pcName) == 1;
                    }});
  }
  // The late deliveries take the share of the PC they are for.
  const std::vector<bool> reached =
      context.deliveryLanes.deliver(std::move(jobs), SIZE_MAX, {}, FindSystemByName(context, pcName).hostOrder())
          ->wait();
  std::set<NoteKey> delivered;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (!reached[i]) continue;
    if (context.state.stopping()) break;
    postReceipt(context, notes[i], pcName);
    delivered.insert(keyOf(notes[i]));
  }
  return delivered;
}

// Step 3 of a pass, over the store as it is now, under the busy mark: the
// new store, holding every note but the expired ones and those nobody is
// waiting for any more, with the PC taken out of the notes it got.
class ForwardingPass {
 public:
  ForwardingPass(ServerContext& context, compound::Storage& store, std::string pcName,
                 const std::set<NoteKey>& delivered)
      : context_(context), store_(store), pcName_(std::move(pcName)), delivered_(delivered) {}

  std::uint32_t run() {
    const std::string tempPath = unsentTempPath(context_);
    // Always a fresh copy: a temp_UnSentMsg left by a crash is replaced.
    const compound::Result created = compound::createFile(tempPath, compound::CreateMode::replace, next_);
    if (created != compound::Result::ok) {
      logUnsentStoreError(context_, "SendUnSentMessage", "SetCurrentDirectory failed", compound::describe(created));
      return abandon(tempPath);
    }
    std::vector<compound::ElementInfo> elements;
    if (store_.enumerate(elements) != compound::Result::ok) {
      logUnsentStoreError(context_, "SendUnSentMessage", "Error in EnumElements");
      return abandon(tempPath);
    }
    for (const compound::ElementInfo& element : elements) {
      if (!forward(element)) return abandon(tempPath);
    }
    // The new store's one commit: everything it holds is written and synced.
    const compound::Result written = next_.release();
    const compound::Result closed = store_.release();
    if (written != compound::Result::ok || closed != compound::Result::ok) {
      logUnsentStoreError(context_, "SendUnSentNote", "Unable to read to stream ",
                          compound::describe(written != compound::Result::ok ? written : closed));
      return abandon(tempPath);
    }
    // The one step that makes the pass's outcome the store.
    if (const platform::FileStatus renamed = platform::renameFile(tempPath, unsentStorePath(context_)); !renamed.ok()) {
      logUnsentStoreError(context_, "SendUnSentMessage", "Unable to replace the store with temp_UnSentMsg", "",
                          renamed.error);
      return abandon(tempPath);
    }
    (void)platform::syncParentFolder(unsentStorePath(context_));
    context_.unsentStore.index.replace(unsentStorePath(context_), std::move(indexed_), unreadBytes_, unreadStreams_);
    // The notes that left are safely out of the store: now their bodies can go.
    for (const std::string& body : leavingBodies_) deleteBodyFile(context_, body);
    // When every record of the new store was read, the bodies it names are
    // all there is to keep: any other one is left from a crash.
    if (!unreadCarried_) removeOrphanedBodies();
    return 0;
  }

 private:
  // Removes the body files no record of the store names that have not
  // changed for longer than a note may wait (a body being written for a
  // note that is still on its way to the store is new, and stays).
  void removeOrphanedBodies() {
    std::vector<std::string> names;
    const std::string folder = unsentFolder(context_);
    if (!platform::listFolderNames(folder, names).ok()) return;
    const std::int64_t now = context_.clock->now();
    for (const std::string& name : names) {
      if (!isBodyFileName(name) || namedBodies_.count(name) != 0) continue;
      const std::string path = bodyFileOf(context_, name);
      platform::FileInfo info;
      if (!platform::pathInfo(path, info).ok() || !info.regular || now - info.modified <= kUnsentExpirySeconds) {
        continue;
      }
      if (platform::removeFile(path).ok()) {
        WriteMsgLog(context_, EventLog::Server, "SendUnSentMessage",
                    "Body file " + name + " named by no stored note removed\n");
      }
    }
  }

  std::uint32_t abandon(const std::string& tempPath) {
    (void)next_.release();
    (void)store_.release();
    (void)platform::removeFile(tempPath);
    return 0xFFFE;
  }

  // Carries an element over unchanged under a new name.
  bool carryOver(const compound::ElementInfo& element) {
    unreadCarried_ = true;
    unreadBytes_ += element.size;
    ++unreadStreams_;
    StreamStep step = StreamStep::Open;
    const compound::Result copied =
        copyStreamAsNew(context_, store_, element.name, next_, step, StreamCommit::WithStore);
    if (copied == compound::Result::ok) return true;
    logUnsentStoreError(context_, "SendUnSentNote", streamFailure(step), compound::describe(copied));
    return false;
  }

  // A storage inside the store (nothing writes one) keeps its name and content.
  bool carryOverStorage(const compound::ElementInfo& element) {
    unreadCarried_ = true;
    compound::Storage from, to;
    compound::Result result = store_.openStorage(element.name, compound::Access::read, from);
    if (result == compound::Result::ok) {
      result = next_.createStorage(element.name, compound::CreateMode::failIfExists, to);
    }
    if (result == compound::Result::ok) result = from.copyTo(to);
    if (result == compound::Result::ok) return true;
    logUnsentStoreError(context_, "SendUnSentNote", "Error opening stream ", compound::describe(result));
    return false;
  }

  bool keep(const MessageRecord& record) {
    namedBodies_.insert(bodyFileName(record.bodyPath));
    std::vector<std::uint8_t> bytes;
    if (PackNoteRecord(record, bytes) != 1) {
      logUnsentStoreError(context_, "SendUnSentNote", "Error UnPackBuffer ");
      return false;
    }
    StreamStep step = StreamStep::Open;
    std::u16string name;
    const compound::Result written = writeNewStream(context_, next_, bytes, step, StreamCommit::WithStore, &name);
    if (written == compound::Result::ok) {
      const std::string body = bodyFileName(record.bodyPath);
      indexed_.push_back(indexEntryOf(record, WideToNarrow(name), bytes.size(),
                                      context_.unsentStore.index.originOf(body)));
      return true;
    }
    logUnsentStoreError(context_, "SendUnSentNote", streamFailure(step), compound::describe(written));
    return false;
  }

  // False abandons the pass.
  bool forward(const compound::ElementInfo& element) {
    if (element.type == compound::ElementType::storage) return carryOverStorage(element);
    if (element.type != compound::ElementType::stream) return true;
    std::vector<std::uint8_t> bytes;
    const compound::Result read = readWholeStream(store_, element.name, element.size, bytes);
    MessageRecord record;
    if (read == compound::Result::tooLarge ||
        (read == compound::Result::ok && UnpackNoteRecord(record, bytes.data(),
                                                          static_cast<std::uint32_t>(bytes.size())) != 1)) {
      // Not a record this server can read: kept as it is, never dropped.
      logUnsentStoreError(context_, "SendUnSentNote", "Error UnPackBuffer ", WideToNarrow(element.name));
      return carryOver(element);
    }
    if (read != compound::Result::ok) {
      logUnsentStoreError(context_, "SendUnSentNote", "Unable to read to stream ", compound::describe(read));
      return false;
    }
    if (expired(context_, record)) {
      leavingBodies_.push_back(record.bodyPath);
      return true;
    }
    if (delivered_.count(keyOf(record)) != 0) {
      // Every occurrence goes: the PC has the note, whichever lists named it.
      RemoveEveryRecipient(record.failedTo, pcName_);
      RemoveEveryRecipient(record.failedCc, pcName_);
      RemoveEveryRecipient(record.failedThird, pcName_);
      if (!record.anyFailed()) {
        leavingBodies_.push_back(record.bodyPath);
        return true;
      }
    }
    return keep(record);
  }

  ServerContext& context_;
  compound::Storage& store_;
  compound::Storage next_;
  std::string pcName_;
  const std::set<NoteKey>& delivered_;
  std::vector<std::string> leavingBodies_;
  std::set<std::string> namedBodies_;  // the body files the new store's records name
  bool unreadCarried_ = false;         // a stream or storage was carried over unread
  std::vector<IndexedNote> indexed_;   // the new store's notes, for the index
  std::uint64_t unreadBytes_ = 0;
  std::uint32_t unreadStreams_ = 0;
};

// Step 3: the new store from the store as it is now.
std::uint32_t rewriteStore(ServerContext& context, const std::string& pcName, const std::set<NoteKey>& delivered) {
  std::lock_guard<std::mutex> busy(context.stores.unsent);
  compound::Storage store;
  const compound::Result opened = openUnsentStore(context, compound::Access::readWrite, store);
  if (opened == compound::Result::fileNotFound) return 0;
  if (opened != compound::Result::ok) {
    logUnsentStoreError(context, "SendUnSentMessage", "SetCurrentDirectory failed", compound::describe(opened));
    return 0xFFFE;
  }
  return ForwardingPass(context, store, pcName, delivered).run();
}

}  // namespace

std::uint32_t AddFailedMessage(ServerContext& context, const MessageRecord& record) {
  std::vector<std::uint8_t> bytes;
  if (PackNoteRecord(record, bytes) != 1) {
    logUnsentStoreError(context, "AddFailedMessage", "Error UnPackBuffer ");
    return 0xFFFE;
  }
  StoreRoom room;
  if (reserveStoreRoom(context, 0, record.sender, bytes.size() + std::uint64_t{record.bodyLength}, room) !=
      RoomRefusal::None) {
    return 0xFFFE;
  }
  return keepNote(context, record, 0);
}

std::uint32_t SendUnSentMessage(ServerContext& context, IpAddress address) {
  // No store yet: nothing to deliver, and nothing is created.
  if (platform::pathKind(unsentStorePath(context)) == platform::PathKind::Missing) return 0;
  std::string pcName;
  platform::LookupStatus status;
  if (!lookUpSystemName(context, address, pcName, nullptr, &status)) {
    logUnsentStoreError(context, "SendUnSentMessage", "Error getting host entry for", address.dotted(), status.error);
    return 0xFFFE;
  }
  return SendUnSentMessageTo(context, pcName);
}

std::uint32_t SendUnSentMessageTo(ServerContext& context, const std::string& pcName) {
  if (platform::pathKind(unsentStorePath(context)) == platform::PathKind::Missing) return 0;
  const ForwardingPassTurn turn(context.forwardingPasses, pcName, [&context] { return context.state.stopping(); });
  if (!turn.granted()) return 0;  // a pass about to start serves this PC
  std::vector<MessageRecord> notes;
  switch (collectNotesFor(context, pcName, notes)) {
    case Collected::NoStore: return 0;
    case Collected::Failed: return 0xFFFE;
    case Collected::Notes: break;
  }
  const std::set<NoteKey> delivered = deliverCollected(context, notes, pcName);
  // The server stops: the store is left as it is (a rewrite of a large
  // store would outlast the end), and keeps every note for the PC.
  if (context.state.stopping()) return 0;
  return rewriteStore(context, pcName, delivered);
}

void ScheduleUnSentMessage(ServerContext& context, const std::string& pcName) {
  const std::string path = unsentStorePath(context);
  if (platform::pathKind(path) == platform::PathKind::Missing) return;
  // Nothing waits for the PC and nothing has expired: no pass at all.
  if (context.unsentStore.index.needFor(path, pcName, context.clock->now(), kUnsentExpirySeconds) ==
      UnsentIndex::Need::Nothing) {
    return;
  }
  const auto pass = [&context, pcName] {
    // The index is read from the store here, off the datagram threads,
    // when it does not hold the store's current state (as after a start);
    // then the pass runs only when a note waits for the PC or has expired.
    {
      std::lock_guard<std::mutex> busy(context.stores.unsent);
      if (!indexUnsentStore(context, "SendUnSentMessage")) return;
    }
    if (context.unsentStore.index.needFor(unsentStorePath(context), pcName, context.clock->now(),
                                          kUnsentExpirySeconds) == UnsentIndex::Need::Nothing) {
      return;
    }
    SendUnSentMessageTo(context, pcName);
  };
  if (!context.unsentStore.forwarding.schedule(pcName, pass)) {
    logUnsentStoreError(context, "SendUnSentMessage", "Forwarding pass not queued", pcName, EAGAIN);
  }
}

void ScheduleUnSentMessage(ServerContext& context, IpAddress address) {
  if (platform::pathKind(unsentStorePath(context)) == platform::PathKind::Missing) return;
  std::string pcName;
  platform::LookupStatus status;
  if (!lookUpSystemName(context, address, pcName, nullptr, &status)) {
    logUnsentStoreError(context, "SendUnSentMessage", "Error getting host entry for", address.dotted(), status.error);
    return;
  }
  ScheduleUnSentMessage(context, pcName);
}

int UnSentMessageDispatcher(ServerContext& context, const MessageRecord& record, const std::string& pcName) {
  std::vector<std::uint8_t> frame;
  if (!ConstructMessageBuffer(context, record, frame) || SendMessageToClientEx(context, pcName, frame, record) != 0) {
    logUnsentStoreError(context, "UnSentMessageDispatcher", "Unable to send message to the client");
    return 0;
  }
  return 1;
}

}  // namespace quorix::server
