#include "Client/Quorix/inventory/keyed_record_file.h"

#include <cstring>
#include <string>

#include "Client/Quorix/settings/client_log.h"
#include "Common/byte_codec.h"
#include "Platform/files/file_io.h"

namespace quorix::client {
namespace {

constexpr std::size_t kRecordHead = 7;  // state, id, length

struct RecordSpan {
  std::size_t offset = 0;  // of the state byte
  std::uint8_t state = kRecordLive;
  std::uint16_t id = 0;
  std::uint32_t length = 0;
  std::size_t dataOffset() const { return offset + kRecordHead; }
};

// Walks the records in file order into spans. False when a record runs past
// the end of the file; spans then holds the whole records before it.
bool walkRecords(const std::vector<std::uint8_t>& bytes, std::vector<RecordSpan>& spans) {
  spans.clear();
  ByteReader reader(bytes.data(), bytes.size());
  while (!reader.atEnd()) {
    RecordSpan span;
    span.offset = reader.position();
    if (reader.readU8(span.state) != DecodeError::None || reader.readU16(span.id) != DecodeError::None ||
        reader.readU32(span.length) != DecodeError::None || reader.skip(span.length) != DecodeError::None) {
      return false;
    }
    spans.push_back(span);
  }
  return true;
}

enum class Load {
  Ok,
  Missing,  // no such file: bytes and spans empty
  Failed,   // an empty name, an unreadable file or one over the cap
  Damaged,  // a record runs past the end: spans holds the ones before it
};

Load loadRecords(std::string_view name, std::vector<std::uint8_t>& bytes, std::vector<RecordSpan>& spans) {
  bytes.clear();
  spans.clear();
  if (name.empty()) return Load::Failed;
  const platform::FileStatus status =
      platform::readWholeFile(WorkingFilePath(name), kMaxRecordFileBytes, bytes);
  if (status.code == platform::FileCode::NotFound) return Load::Missing;
  if (!status.ok()) return Load::Failed;
  return walkRecords(bytes, spans) ? Load::Ok : Load::Damaged;
}

void appendRecord(std::vector<std::uint8_t>& bytes, std::uint16_t id, const void* data, std::uint32_t length) {
  ByteWriter writer;
  writer.writeU8(kRecordLive);
  writer.writeU16(id);
  writer.writeU32(length);
  writer.writeBytes(data, length);
  bytes.insert(bytes.end(), writer.bytes().begin(), writer.bytes().end());
}

// Applies the write to the image of the file in memory.
void applyWrite(std::vector<std::uint8_t>& bytes, const std::vector<RecordSpan>& spans, std::uint16_t id,
                const void* data, std::uint32_t length) {
  const RecordSpan* old = nullptr;
  for (const RecordSpan& span : spans) {
    if (span.state == kRecordLive && span.id == id) {
      old = &span;
      break;
    }
  }
  if (old == nullptr) {
    appendRecord(bytes, id, data, length);
    return;
  }
  std::uint8_t* record = bytes.data() + old->offset;
  if (length == old->length) {
    if (length != 0) std::memcpy(record + kRecordHead, data, length);
    return;
  }
  if (length < old->length && old->length - length > kRecordHead - 1) {
    // Rewritten in place; the rest of the old data becomes a free record
    // whose id bytes are left as they were.
    storeU32(record + 3, length);
    if (length != 0) std::memcpy(record + kRecordHead, data, length);
    std::uint8_t* rest = record + kRecordHead + length;
    rest[0] = kRecordFree;
    storeU32(rest + 3, old->length - length - static_cast<std::uint32_t>(kRecordHead));
    return;
  }
  record[0] = kRecordFree;
  appendRecord(bytes, id, data, length);
}

}  // namespace

int RecordFileNextId(std::string_view name, std::uint16_t* out) {
  if (out == nullptr) return 0;
  *out = 0;
  std::vector<std::uint8_t> bytes;
  std::vector<RecordSpan> spans;
  const Load load = loadRecords(name, bytes, spans);
  if (load == Load::Missing) return 1;
  if (load != Load::Ok) return 0;
  if (bytes.empty()) return 1;
  std::uint16_t highest = 0;
  for (const RecordSpan& span : spans) {
    if (span.state == kRecordLive && span.id > highest) highest = span.id;
  }
  // One past 65,535 would wrap to 0 and could name a live record.
  if (highest == 0xFFFF) return 0;
  *out = static_cast<std::uint16_t>(highest + 1);
  return 1;
}

int RecordFileWrite(std::string_view name, std::uint16_t id, const void* data, std::uint32_t length) {
  if (data == nullptr && length != 0) return -1;
  std::vector<std::uint8_t> bytes;
  std::vector<RecordSpan> spans;
  const Load load = loadRecords(name, bytes, spans);
  if (load != Load::Ok && load != Load::Missing) return -1;
  if (length > kMaxRecordFileBytes - kRecordHead || bytes.size() > kMaxRecordFileBytes - kRecordHead - length) {
    return -1;
  }
  applyWrite(bytes, spans, id, data, length);
  return platform::replaceFileAtomically(WorkingFilePath(name), bytes).ok() ? 0 : -1;
}

int RecordFileCount(std::string_view name, std::uint16_t* out) {
  if (out == nullptr) return 0;
  *out = 0;
  std::vector<std::uint8_t> bytes;
  std::vector<RecordSpan> spans;
  const Load load = loadRecords(name, bytes, spans);
  if (load == Load::Missing) return 1;
  if (load == Load::Failed) return 0;
  std::size_t live = 0;
  for (const RecordSpan& span : spans) {
    if (span.state == kRecordLive) ++live;
  }
  if (live > 0xFFFF) {
    *out = 0xFFFF;
    return 0;
  }
  *out = static_cast<std::uint16_t>(live);
  return load == Load::Ok ? 1 : 0;
}

int RecordFileReadAt(std::string_view name, std::uint16_t n, std::vector<std::uint8_t>* data,
                     std::uint32_t* length, std::uint16_t* id) {
  if (data != nullptr) data->clear();
  if (length != nullptr) *length = 0;
  if (data == nullptr || length == nullptr || id == nullptr) return 0;
  std::vector<std::uint8_t> bytes;
  std::vector<RecordSpan> spans;
  if (loadRecords(name, bytes, spans) != Load::Ok) return 0;
  std::size_t index = 0;
  for (const RecordSpan& span : spans) {
    if (span.state != kRecordLive) continue;
    if (index++ != n) continue;
    data->assign(bytes.begin() + static_cast<std::ptrdiff_t>(span.dataOffset()),
                 bytes.begin() + static_cast<std::ptrdiff_t>(span.dataOffset() + span.length));
    *length = span.length;
    *id = span.id;
    return 1;
  }
  return 0;
}

}  // namespace quorix::client
