#include "Server/Windows/QuorixServer/relay/store_bounds.h"

#include <vector>

#include "Common/name_lists.h"
#include "Server/Windows/QuorixServer/relay/unsent_records.h"

namespace quorix::server {

namespace {

// The sender and body length of one stream's record, read field by field.
bool summarizeStream(compound::Storage& store, const compound::ElementInfo& element, NoteRecordSummary& out) {
  compound::Stream stream;
  if (store.openStream(element.name, compound::Access::read, stream) != compound::Result::ok) return false;
  const RecordBytesReader readAt = [&stream](std::uint64_t offset, std::size_t count, std::uint8_t* bytes) {
    std::size_t done = 0;
    return stream.seek(static_cast<std::int64_t>(offset), compound::SeekOrigin::begin) == compound::Result::ok &&
           stream.read(bytes, count, done) == compound::Result::ok && done == count;
  };
  const bool read = SummarizeNoteRecord(readAt, element.size, out) == 1;
  (void)stream.release();
  return read;
}

}  // namespace

compound::Result measureStore(compound::Storage& store, const std::string& sender, StoreUsage& out) {
  std::vector<compound::ElementInfo> elements;
  const compound::Result listed = store.enumerate(elements);
  if (listed != compound::Result::ok) return listed;
  StoreUsage usage;
  for (const compound::ElementInfo& element : elements) {
    if (element.type != compound::ElementType::stream) continue;
    ++usage.notes;
    std::uint64_t size = element.size;
    NoteRecordSummary summary;
    const bool summarized = summarizeStream(store, element, summary);
    if (summarized) size += summary.bodyLength;
    usage.bytes += size;
    if (summarized && sameNameIgnoringCase(summary.sender, sender)) usage.senderBytes += size;
  }
  out = usage;
  return compound::Result::ok;
}

const char* boundPassedBy(const ServerSettings& settings, const StoreUsage& usage, std::uint64_t size) {
  if (usage.notes >= settings.unsentStoreMaxNotes) {
    return "Note not stored: the store of undelivered notes holds its most notes";
  }
  if (usage.bytes + size > settings.unsentStoreMaxBytes) {
    return "Note not stored: the store of undelivered notes would pass its size";
  }
  if (usage.senderBytes + size > settings.unsentStoreSenderMaxBytes) {
    return "Note not stored: the sender's notes would pass their share of the store";
  }
  return nullptr;
}

}  // namespace quorix::server
