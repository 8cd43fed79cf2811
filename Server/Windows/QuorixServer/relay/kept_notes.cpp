#include "Server/Windows/QuorixServer/relay/kept_notes.h"

#include <mutex>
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

// The store's error.log entries carry the function's name without quotes.
void logStore(ServerContext& context, const char* function, const char* message, const std::string& extra = "",
              int error = 0) {
  WriteErrorLog(context, function, message, extra, error);
}

// Writes the record into a new stream; the busy mark is held.
std::uint32_t keepLocked(ServerContext& context, const MessageRecord& record, std::uint32_t origin) {
  UnsentIndex& index = context.unsentStore.index;
  const platform::FileStatus folder = makeUnsentFolder(context);
  if (!folder.ok()) {
    logStore(context, kAdd, "SetCurrentDirectory failed", unsentFolder(context), folder.error);
    return 0xFFFE;
  }
  if (!indexUnsentStore(context, kAdd)) return 0xFFFE;
  std::vector<std::uint8_t> bytes;
  if (PackNoteRecord(record, bytes) != 1) {
    logStore(context, kAdd, "Error UnPackBuffer ");
    return 0xFFFE;
  }
  const std::string path = unsentStorePath(context);
  compound::Storage store;
  const compound::Result opened = openOrCreateStore(path, store);
  if (opened != compound::Result::ok) {
    logStore(context, kAdd, "SetCurrentDirectory failed", compound::describe(opened));
    return 0xFFFE;
  }
  StreamStep step = StreamStep::Open;
  std::u16string name;
  compound::Result added = writeNewStream(context, store, bytes, step, StreamCommit::Now, &name);
  const compound::Result released = store.release();
  if (added == compound::Result::ok) added = released;
  if (added != compound::Result::ok) {
    index.forget();
    logStore(context, kAdd, step == StreamStep::Open ? "Error opening stream " : "Unable to read to stream ",
             compound::describe(added));
    return 0xFFFE;
  }
  index.put(indexEntryOf(record, WideToNarrow(name), bytes.size(), origin));
  index.stamp(path);
  return 0;
}

}  // namespace

bool indexUnsentStore(ServerContext& context, const char* function) {
  UnsentIndex& index = context.unsentStore.index;
  const std::string path = unsentStorePath(context);
  if (index.describes(path)) return true;
  compound::Storage store;
  const compound::Result opened = compound::openFile(path, compound::Access::read, store);
  if (opened == compound::Result::fileNotFound) {
    index.replace(path, {}, 0, 0);
    return true;
  }
  if (opened != compound::Result::ok) {
    logStore(context, function, "SetCurrentDirectory failed", compound::describe(opened));
    return false;
  }
  std::vector<compound::ElementInfo> elements;
  if (store.enumerate(elements) != compound::Result::ok) {
    logStore(context, function, "Error in EnumElements");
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
      logStore(context, function, "Unable to read to stream ", compound::describe(read));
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
    case RoomRefusal::None: break;
  }
  return "";
}

RoomRefusal reserveStoreRoom(ServerContext& context, std::uint32_t origin, const std::string& sender,
                             std::uint64_t bytes, StoreRoom& out) {
  UnsentIndex& index = context.unsentStore.index;
  if (!index.describes(unsentStorePath(context))) {
    std::lock_guard<std::mutex> busy(context.stores.unsent);
    // A store that cannot be read leaves the index as it was: the bounds
    // then count what it knew last, and the store's own write fails later.
    (void)indexUnsentStore(context, kAdd);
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
           std::to_string(usage.bytes) + " bytes, this address's " + std::to_string(usage.originBytes) + " bytes";
  if (disk) extra += "; the disk has " + std::to_string(disk->available) + " bytes left";
  logStore(context, kAdd, refusalMessage(refusal), extra, ENOSPC);
  return refusal;
}

std::uint32_t keepNote(ServerContext& context, const MessageRecord& record, std::uint32_t origin) {
  std::lock_guard<std::mutex> busy(context.stores.unsent);
  return keepLocked(context, record, origin);
}

KeptUpdate updateKeptNote(ServerContext& context, const MessageRecord& record, std::uint32_t origin) {
  std::lock_guard<std::mutex> busy(context.stores.unsent);
  UnsentIndex& index = context.unsentStore.index;
  if (!indexUnsentStore(context, kAdd)) return KeptUpdate::Failed;
  const std::optional<IndexedNote> stored = index.findByBody(bodyFileName(record.bodyPath));
  if (!stored) {
    if (!record.anyFailed()) return KeptUpdate::Left;
    return keepLocked(context, record, origin) == 0 ? KeptUpdate::Kept : KeptUpdate::Failed;
  }
  const std::string path = unsentStorePath(context);
  compound::Storage store;
  compound::Result result = compound::openFile(path, compound::Access::readWrite, store);
  if (result != compound::Result::ok) {
    logStore(context, kAdd, "SetCurrentDirectory failed", compound::describe(result));
    return KeptUpdate::Failed;
  }
  const std::u16string name = NarrowToWide(stored->stream);
  std::vector<std::uint8_t> bytes;
  if (!record.anyFailed()) {
    result = store.destroyElement(name);
  } else if (PackNoteRecord(record, bytes) != 1) {
    logStore(context, kAdd, "Error UnPackBuffer ");
    return KeptUpdate::Failed;
  } else {
    // The record is written over in place: the file's one commit below
    // makes the old record or the new one the stored one, never a mix.
    compound::Stream stream;
    result = store.openStream(name, compound::Access::readWrite, stream);
    std::size_t done = 0;
    if (result == compound::Result::ok) result = stream.seek(0, compound::SeekOrigin::begin);
    if (result == compound::Result::ok) result = stream.write(bytes.data(), bytes.size(), done);
    if (result == compound::Result::ok) result = stream.setSize(bytes.size());
    const compound::Result closed = stream.release();
    if (result == compound::Result::ok) result = closed;
  }
  const compound::Result released = store.release();
  if (result == compound::Result::ok) result = released;
  if (result != compound::Result::ok) {
    index.forget();
    logStore(context, kAdd, "Unable to read to stream ", compound::describe(result));
    return KeptUpdate::Failed;
  }
  if (!record.anyFailed()) {
    index.remove(stored->stream);
    index.stamp(path);
    return KeptUpdate::Left;
  }
  index.put(indexEntryOf(record, stored->stream, bytes.size(), stored->origin));
  index.stamp(path);
  return KeptUpdate::Kept;
}

}  // namespace quorix::server
