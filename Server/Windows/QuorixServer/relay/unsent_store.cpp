#include "Server/Windows/QuorixServer/relay/unsent_store.h"

#include <mutex>
#include <set>
#include <vector>

#include "Platform/file_io.h"
#include "Platform/folder_list.h"
#include "Server/Windows/QuorixServer/machines/host_lookup.h"
#include "Server/Windows/QuorixServer/relay/note_delivery.h"
#include "Server/Windows/QuorixServer/relay/receipt_notes.h"
#include "Server/Windows/QuorixServer/relay/receipt_store.h"
#include "Server/Windows/QuorixServer/relay/recipient_lists.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/relay/store_streams.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"
#include "Server/Windows/QuorixServer/relay/unsent_records.h"

namespace quorix::server {

namespace {

// The store's error.log entries carry the function's name without quotes.
void logStore(ServerContext& context, const char* function, const char* message, const std::string& extra = "",
              int error = 0) {
  WriteErrorLog(context, function, message, extra, error);
}

const char* streamFailure(StreamStep step) {
  return step == StreamStep::Open ? "Error opening stream " : "Unable to read to stream ";
}

bool namesPc(const MessageRecord& record, const std::string& pcName) {
  return FindString(record.failedTo, pcName) >= 0 || FindString(record.failedCc, pcName) >= 0 ||
         FindString(record.failedThird, pcName) >= 0;
}

// One forwarding pass over an open store, for one PC. The caller holds the
// busy mark for the whole pass.
class ForwardingPass {
 public:
  ForwardingPass(ServerContext& context, compound::Storage& store, std::string pcName)
      : context_(context), store_(store), pcName_(std::move(pcName)) {}

  std::uint32_t run() {
    const std::string tempPath = unsentTempPath(context_);
    // Always a fresh copy: a temp_UnSentMsg left by a crash is replaced.
    const compound::Result created = compound::createFile(tempPath, compound::CreateMode::replace, next_);
    if (created != compound::Result::ok) {
      logStore(context_, "SendUnSentMessage", "SetCurrentDirectory failed", compound::describe(created));
      return abandon(tempPath);
    }
    std::vector<compound::ElementInfo> elements;
    if (store_.enumerate(elements) != compound::Result::ok) {
      logStore(context_, "SendUnSentMessage", "Error in EnumElements");
      return abandon(tempPath);
    }
    for (const compound::ElementInfo& element : elements) {
      if (!forward(element)) return abandon(tempPath);
    }
    // The new store's one commit: everything it holds is written and synced.
    const compound::Result written = next_.release();
    const compound::Result closed = store_.release();
    if (written != compound::Result::ok || closed != compound::Result::ok) {
      logStore(context_, "SendUnSentNote", "Unable to read to stream ",
               compound::describe(written != compound::Result::ok ? written : closed));
      return abandon(tempPath);
    }
    // The one step that makes the pass's outcome the store.
    if (const platform::FileStatus renamed = platform::renameFile(tempPath, unsentStorePath(context_)); !renamed.ok()) {
      logStore(context_, "SendUnSentMessage", "Unable to replace the store with temp_UnSentMsg", "", renamed.error);
      return abandon(tempPath);
    }
    (void)platform::syncParentFolder(unsentStorePath(context_));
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
    StreamStep step = StreamStep::Open;
    const compound::Result copied =
        copyStreamAsNew(context_, store_, element.name, next_, step, StreamCommit::WithStore);
    if (copied == compound::Result::ok) return true;
    logStore(context_, "SendUnSentNote", streamFailure(step), compound::describe(copied));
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
    logStore(context_, "SendUnSentNote", "Error opening stream ", compound::describe(result));
    return false;
  }

  bool keep(const MessageRecord& record) {
    namedBodies_.insert(bodyFileName(record.bodyPath));
    std::vector<std::uint8_t> bytes;
    if (PackNoteRecord(record, bytes) != 1) {
      logStore(context_, "SendUnSentNote", "Error UnPackBuffer ");
      return false;
    }
    StreamStep step = StreamStep::Open;
    const compound::Result written = writeNewStream(context_, next_, bytes, step, StreamCommit::WithStore);
    if (written == compound::Result::ok) return true;
    logStore(context_, "SendUnSentNote", streamFailure(step), compound::describe(written));
    return false;
  }

  void postReceipt(const MessageRecord& record, std::uint32_t deliveredAt) {
    UnsentAckRecord receipt;
    receipt.version = record.version;
    receipt.noteSender = record.sender;
    receipt.recipient = pcName_;
    receipt.noteTime = record.receiveTime;
    receipt.deliveryTime = deliveredAt;
    if (SendACKForUnSentNote(context_, receipt) != 0) AddFailedACK(context_, receipt);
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
      logStore(context_, "SendUnSentNote", "Error UnPackBuffer ", WideToNarrow(element.name));
      return carryOver(element);
    }
    if (read != compound::Result::ok) {
      logStore(context_, "SendUnSentNote", "Unable to read to stream ", compound::describe(read));
      return false;
    }
    const std::int64_t now = context_.clock->now();
    if (now - static_cast<std::int64_t>(record.receiveTime) > kUnsentExpirySeconds) {
      leavingBodies_.push_back(record.bodyPath);
      return true;
    }
    if (!namesPc(record, pcName_)) return keep(record);
    if (UnSentMessageDispatcher(context_, record, pcName_) == 1) {
      postReceipt(record, static_cast<std::uint32_t>(context_.clock->now()));
      // Every occurrence goes: the PC has the note, whichever lists named it.
      RemoveEveryRecipient(record.failedTo, pcName_);
      RemoveEveryRecipient(record.failedCc, pcName_);
      RemoveEveryRecipient(record.failedThird, pcName_);
    }
    if (!record.anyFailed()) {
      leavingBodies_.push_back(record.bodyPath);
      return true;
    }
    return keep(record);
  }

  ServerContext& context_;
  compound::Storage& store_;
  compound::Storage next_;
  std::string pcName_;
  std::vector<std::string> leavingBodies_;
  std::set<std::string> namedBodies_;  // the body files the new store's records name
  bool unreadCarried_ = false;         // a stream or storage was carried over unread
};

}  // namespace

std::uint32_t AddFailedMessage(ServerContext& context, const MessageRecord& record) {
  constexpr const char* kFunction = "AddFailedMessage";
  std::lock_guard<std::mutex> busy(context.stores.unsent);
  const platform::FileStatus folder = makeUnsentFolder(context);
  if (!folder.ok()) {
    logStore(context, kFunction, "SetCurrentDirectory failed", unsentFolder(context), folder.error);
    return 0xFFFE;
  }
  std::vector<std::uint8_t> bytes;
  if (PackNoteRecord(record, bytes) != 1) {
    logStore(context, kFunction, "Error UnPackBuffer ");
    return 0xFFFE;
  }
  StoreStep step = StoreStep::Open;
  const compound::Result added = addRecordToStore(context, unsentStorePath(context), bytes, step);
  if (added == compound::Result::ok) return 0;
  const char* message = step == StoreStep::Open     ? "SetCurrentDirectory failed"
                        : step == StoreStep::Stream ? "Error opening stream "
                                                    : "Unable to read to stream ";
  logStore(context, kFunction, message, compound::describe(added));
  return 0xFFFE;
}

std::uint32_t SendUnSentMessage(ServerContext& context, IpAddress address) {
  std::lock_guard<std::mutex> busy(context.stores.unsent);
  compound::Storage store;
  const compound::Result opened = compound::openFile(unsentStorePath(context), compound::Access::readWrite, store);
  if (opened == compound::Result::fileNotFound) return 0;  // nothing stored yet: nothing is created
  if (opened != compound::Result::ok) {
    logStore(context, "SendUnSentMessage", "SetCurrentDirectory failed", compound::describe(opened));
    return 0xFFFE;
  }
  std::string pcName;
  platform::LookupStatus status;
  if (!lookUpSystemName(context, address, pcName, nullptr, &status)) {
    logStore(context, "SendUnSentMessage", "Error getting host entry for", address.dotted(), status.error);
    return 0xFFFE;
  }
  return ForwardingPass(context, store, pcName).run();
}

int UnSentMessageDispatcher(ServerContext& context, const MessageRecord& record, const std::string& pcName) {
  std::vector<std::uint8_t> frame;
  if (!ConstructMessageBuffer(context, record, frame) || SendMessageToClientEx(context, pcName, frame, record) != 0) {
    logStore(context, "UnSentMessageDispatcher", "Unable to send message to the client");
    return 0;
  }
  return 1;
}

}  // namespace quorix::server
