#include "Server/Windows/QuorixServer/relay/kept_notes.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "Common/byte_codec.h"
#include "Platform/compound/compound.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/relay/store_streams.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"
#include "Server/Windows/QuorixServer/relay/unsent_records.h"

namespace quorix::server {

namespace {

constexpr const char* kAdd = "AddFailedMessage";

}  // namespace

bool indexUnsentStore(ServerContext& context, const char* function) {
  UnsentIndex& index = context.unsentStore.index;
  const std::string path = unsentStorePath(context);
  if (index.describes(path)) return true;
  compound::Storage store;
  const compound::Result opened = openUnsentStore(context, compound::Access::read, store);
  if (opened == compound::Result::fileNotFound) {
    index.replace(path, {}, 0, 0);
    return true;
  }
  if (opened != compound::Result::ok) {
    logUnsentStoreError(context, function, "SetCurrentDirectory failed", compound::describe(opened));
    return false;
  }
  std::vector<compound::ElementInfo> elements;
  if (store.enumerate(elements) != compound::Result::ok) {
    logUnsentStoreError(context, function, "Error in EnumElements");
    return false;
  }
  std::vector<IndexedNote> notes;
  std::uint64_t unreadBytes = 0;
  std::uint32_t unreadStreams = 0;
  for (const compound::ElementInfo& element : elements) {
    if (element.type != compound::ElementType::stream) continue;
    std::vector<std::uint8_t> bytes;
    const compound::Result read = readWholeStream(store, element.name, element.size, bytes);
    MessageRecord record;
    if (read == compound::Result::ok &&
        UnpackNoteRecord(record, bytes.data(), static_cast<std::uint32_t>(bytes.size())) == 1) {
      // An origin known from before (this process's own notes) stays.
      notes.push_back(indexEntryOf(record, WideToNarrow(element.name), element.size,
                                   index.originOf(bodyFileName(record.bodyPath))));
    } else if (read == compound::Result::ok || read == compound::Result::tooLarge) {
      unreadBytes += element.size;
      ++unreadStreams;
    } else {
      logUnsentStoreError(context, function, "Unable to read to stream ", compound::describe(read));
      return false;
    }
  }
  (void)store.release();
  index.replace(path, std::move(notes), unreadBytes, unreadStreams);
  return true;
}

const char* refusalMessage(RoomRefusal refusal) {
  switch (refusal) {
    case RoomRefusal::Notes: return "Note not stored: the store of undelivered notes holds its most notes";
    case RoomRefusal::Size: return "Note not stored: the store of undelivered notes would pass its size";
    case RoomRefusal::Share: return "Note not stored: the notes from this address would pass their share of the store";
    case RoomRefusal::Disk: return "Note not stored: the disk would keep less than its free margin";
    case RoomRefusal::InFlight: return "Note not read: the notes on their way from this address take their share";
    case RoomRefusal::None: break;
  }
  return "";
}

RoomRefusal reserveStoreRoom(ServerContext& context, std::uint32_t origin, const std::string& sender,
                             std::uint64_t bytes, StoreRoom& out) {
  UnsentIndex& index = context.unsentStore.index;
  if (!index.describes(unsentStorePath(context))) {
    // While the busy mark is held, the store is being written by this
    // process (the index learns of it when the write ends), or read again
    // by the holder: the room is counted from what the index knows, and no
    // note waits for a write of the store to be asked whether it fits. A
    // store that cannot be read leaves the index as it was too: the bounds
    // then count what it knew last, and the store's own write fails later.
    std::unique_lock<std::mutex> busy(context.stores.unsent, std::try_to_lock);
    if (busy.owns_lock()) (void)indexUnsentStore(context, kAdd);
  }
  (void)makeUnsentFolder(context);
  const std::optional<DiskSpace> disk = diskSpaceOf(context.relay, unsentFolder(context));
  const std::uint64_t margin = disk ? diskMarginOf(context.relay, *disk) : 0;
  std::uint64_t id = 0;
  const RoomRefusal refusal = index.reserve(context.settings.current(), origin, bytes, disk, margin, id);
  if (refusal == RoomRefusal::None) {
    out = StoreRoom(index, id);
    return refusal;
  }
  const UnsentIndex::Usage usage = index.usage(origin);
  std::string extra = "from " + sender;
  if (origin != 0) extra += " at " + IpAddress::fromHostOrder(origin).dotted();
  extra += ": " + std::to_string(bytes) + " bytes; the store holds " + std::to_string(usage.notes) + " notes, " +
           std::to_string(usage.bytes) + " bytes, this address's " + std::to_string(usage.originNotes) + " notes, " +
           std::to_string(usage.originBytes) + " bytes";
  if (disk) extra += "; the disk has " + std::to_string(disk->available) + " bytes left";
  logUnsentStoreError(context, kAdd, refusalMessage(refusal), extra, ENOSPC);
  return refusal;
}

bool reserveTransitRoom(ServerContext& context, std::uint32_t origin, const std::string& sender,
                        std::uint64_t bodyBytes, StoreRoom& out) {
  UnsentIndex& index = context.unsentStore.index;
  const std::optional<DiskSpace> disk = diskSpaceOf(context.relay, unsentFolder(context));
  const std::uint64_t margin = disk ? diskMarginOf(context.relay, *disk) : 0;
  std::uint64_t id = 0;
  if (index.reserveTransit(origin, bodyBytes, disk, margin, id)) {
    out = StoreRoom(index, id, StoreRoom::Kind::Transit);
    return true;
  }
  std::string extra = "from " + sender;
  if (origin != 0) extra += " at " + IpAddress::fromHostOrder(origin).dotted();
  extra += ": a body of " + std::to_string(bodyBytes) + " bytes";
  if (disk) extra += "; the disk has " + std::to_string(disk->available) + " bytes left";
  WriteErrorLog(context, quotedFunction("ReadDataToMessageRecord"),
                "Note not read: the disk would keep less than half its free margin", extra, ENOSPC);
  return false;
}

namespace {

// One change of the batch being written: the stream it makes, changes or
// removes, and what the index learns once the batch is on disk.
struct Applied {
  bool ok = false;
  bool diskFull = false;  // not ok, as the disk was full
  KeptUpdate outcome = KeptUpdate::Failed;
  std::optional<IndexedNote> entry;  // put into the index
  std::string removed;               // stream taken out of the index
};

// Writes one record into a new stream of the open store (not yet committed).
Applied writeNew(ServerContext& context, compound::Storage& store, const MessageRecord& record,
                 std::uint32_t origin) {
  Applied applied;
  std::vector<std::uint8_t> bytes;
  if (PackNoteRecord(record, bytes) != 1) {
    logUnsentStoreError(context, kAdd, "Error UnPackBuffer ");
    return applied;
  }
  StreamStep step = StreamStep::Open;
  std::u16string name;
  const compound::Result written = writeNewStream(context, store, bytes, step, StreamCommit::WithStore, &name);
  if (written != compound::Result::ok) {
    logUnsentStoreError(context, kAdd, step == StreamStep::Open ? "Error opening stream " : "Unable to read to stream ",
                        compound::describe(written));
    applied.diskFull = written == compound::Result::diskFull;
    return applied;
  }
  applied.ok = true;
  applied.outcome = KeptUpdate::Kept;
  applied.entry = indexEntryOf(record, WideToNarrow(name), bytes.size(), origin);
  return applied;
}

// Gives the stored record of the note its new failed lists, or takes it out.
Applied writeUpdate(ServerContext& context, compound::Storage& store, const KeptChange& change) {
  const MessageRecord& record = *change.record;
  const std::optional<IndexedNote> stored = context.unsentStore.index.findByBody(bodyFileName(record.bodyPath));
  if (!stored) {
    if (record.anyFailed()) return writeNew(context, store, record, change.origin);
    Applied gone;
    gone.ok = true;
    gone.outcome = KeptUpdate::Left;
    return gone;
  }
  Applied applied;
  const std::u16string name = NarrowToWide(stored->stream);
  compound::Result result = compound::Result::ok;
  std::vector<std::uint8_t> bytes;
  if (!record.anyFailed()) {
    result = store.destroyElement(name);
  } else if (PackNoteRecord(record, bytes) != 1) {
    logUnsentStoreError(context, kAdd, "Error UnPackBuffer ");
    return applied;
  } else {
    // Written over in place: the file's commit makes the old record or the
    // new one the stored one, never a mix.
    compound::Stream stream;
    result = store.openStream(name, compound::Access::readWrite, stream);
    std::size_t done = 0;
    if (result == compound::Result::ok) result = stream.seek(0, compound::SeekOrigin::begin);
    if (result == compound::Result::ok) result = stream.write(bytes.data(), bytes.size(), done);
    if (result == compound::Result::ok) result = stream.setSize(bytes.size());
    const compound::Result closed = stream.release();
    if (result == compound::Result::ok) result = closed;
  }
  if (result != compound::Result::ok) {
    logUnsentStoreError(context, kAdd, "Unable to read to stream ", compound::describe(result));
    applied.diskFull = result == compound::Result::diskFull;
    return applied;
  }
  applied.ok = true;
  if (!record.anyFailed()) {
    applied.outcome = KeptUpdate::Left;
    applied.removed = stored->stream;
  } else {
    applied.outcome = KeptUpdate::Kept;
    applied.entry = indexEntryOf(record, stored->stream, bytes.size(), stored->origin);
  }
  return applied;
}

// After a commit of the batch that failed, perhaps once its header was
// written: syncs the store as it is now and reads it back, and sets each
// change's outcome from what it holds (a record there with the change's
// failed lists is kept, a record taken out is gone; anything else failed).
// False, and nothing set, when the store can be neither synced nor read:
// what it holds is not known. Under the busy mark.
bool settleBatch(ServerContext& context, const std::vector<KeptChange*>& batch, const std::vector<Applied>& applied,
                 bool diskFull) {
  UnsentIndex& index = context.unsentStore.index;
  {
    compound::Storage store;
    compound::Result synced = openUnsentStore(context, compound::Access::read, store);
    if (synced == compound::Result::ok) synced = store.flush();
    const compound::Result closed = store.release();
    if (synced == compound::Result::ok) synced = closed;
    if (synced != compound::Result::ok) {
      logUnsentStoreError(context, kAdd, "Unable to settle the store after a failed commit",
                          compound::describe(synced));
      return false;
    }
  }
  // The index is forgotten: this reads the store whole.
  if (!indexUnsentStore(context, kAdd)) return false;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    KeptChange& change = *batch[i];
    const MessageRecord& record = *change.record;
    const std::optional<IndexedNote> stored = index.findByBody(bodyFileName(record.bodyPath));
    change.outcome = KeptUpdate::Failed;
    if (!record.anyFailed()) {
      if (!stored) change.outcome = KeptUpdate::Left;
    } else if (stored && stored->waiting == indexEntryOf(record, stored->stream, 0, 0).waiting) {
      change.outcome = KeptUpdate::Kept;
      // A note stored by this batch was not in the index before: its origin is known only here.
      if (change.isNew) {
        IndexedNote entry = *stored;
        entry.origin = change.origin;
        index.put(std::move(entry));
      }
    }
    change.diskFull = change.outcome == KeptUpdate::Failed && (diskFull || applied[i].diskFull);
  }
  return true;
}

// Writes a batch of changes under the busy mark, with one commit of the
// store file for all of them, and sets each change's outcome.
void writeBatch(ServerContext& context, const std::vector<KeptChange*>& batch) {
  std::lock_guard<std::mutex> busy(context.stores.unsent);
  UnsentIndex& index = context.unsentStore.index;
  const auto failAll = [&](bool diskFull = false) {
    for (KeptChange* change : batch) {
      change->outcome = KeptUpdate::Failed;
      change->diskFull = diskFull;
    }
  };
  const platform::FileStatus folder = makeUnsentFolder(context);
  if (!folder.ok()) {
    logUnsentStoreError(context, kAdd, "SetCurrentDirectory failed", unsentFolder(context), folder.error);
    return failAll(folder.code == platform::FileCode::DiskFull);
  }
  if (!indexUnsentStore(context, kAdd)) return failAll();
  const std::string path = unsentStorePath(context);
  compound::Storage store;
  const compound::Result opened = openOrCreateUnsentStore(context, store);
  if (opened != compound::Result::ok) {
    logUnsentStoreError(context, kAdd, "SetCurrentDirectory failed", compound::describe(opened));
    return failAll(opened == compound::Result::diskFull);
  }
  std::vector<Applied> applied;
  applied.reserve(batch.size());
  for (KeptChange* change : batch) {
    applied.push_back(change->isNew ? writeNew(context, store, *change->record, change->origin)
                                    : writeUpdate(context, store, *change));
  }
  // The one commit: every change of the batch is on disk, or none is.
  const compound::Result released = store.release();
  if (released != compound::Result::ok) {
    index.forget();
    logUnsentStoreError(context, kAdd, "Unable to read to stream ", compound::describe(released));
    // A change that failed on its own may have failed for the full disk
    // the commit met.
    const bool diskFull = released == compound::Result::diskFull ||
                          std::any_of(applied.begin(), applied.end(), [](const Applied& each) { return each.diskFull; });
    if (!settleBatch(context, batch, applied, diskFull)) {
      failAll(diskFull);
      for (KeptChange* change : batch) change->inDoubt = true;
    }
    return;
  }
  for (std::size_t i = 0; i < batch.size(); ++i) {
    batch[i]->outcome = applied[i].ok ? applied[i].outcome : KeptUpdate::Failed;
    batch[i]->diskFull = applied[i].diskFull;
    if (!applied[i].ok) continue;
    if (applied[i].entry) index.put(std::move(*applied[i].entry));
    if (!applied[i].removed.empty()) index.remove(applied[i].removed);
  }
  index.stamp(path);
}

}  // namespace

void KeptChanges::apply(ServerContext& context, KeptChange& change) {
  std::unique_lock<std::mutex> lock(mutex_);
  pending_.push_back(&change);
  while (!change.done) {
    if (writing_) {
      changed_.wait(lock);
      continue;
    }
    // This thread writes what waits now, its own change among it.
    writing_ = true;
    std::vector<KeptChange*> batch(pending_.begin(), pending_.end());
    pending_.clear();
    lock.unlock();
    try {
      writeBatch(context, batch);
    } catch (...) {
      for (KeptChange* each : batch) each->outcome = KeptUpdate::Failed;
    }
    lock.lock();
    for (KeptChange* each : batch) each->done = true;
    writing_ = false;
    changed_.notify_all();
  }
}

std::uint32_t keepNote(ServerContext& context, const MessageRecord& record, std::uint32_t origin, bool* diskFull,
                       bool* inDoubt) {
  KeptChange change{&record, origin, true};
  context.unsentStore.changes.apply(context, change);
  if (diskFull) *diskFull = change.outcome != KeptUpdate::Kept && change.diskFull;
  if (inDoubt) *inDoubt = change.outcome != KeptUpdate::Kept && change.inDoubt;
  return change.outcome == KeptUpdate::Kept ? 0 : 0xFFFE;
}

KeptUpdate updateKeptNote(ServerContext& context, const MessageRecord& record, std::uint32_t origin) {
  KeptChange change{&record, origin, false};
  context.unsentStore.changes.apply(context, change);
  return change.outcome;
}

}  // namespace quorix::server
