#include "Client/Quorix/notes/stream_helpers.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "Client/Quorix/records/element_names.h"
#include "Common/byte_codec.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::client {

using compound::Result;

int WriteNoteRecord(const NoteRecord* record, compound::Stream* stream) {
  if (record == nullptr || stream == nullptr || !*stream) return 0;
  std::vector<std::uint8_t> header;
  if (PackNoteHeader(*record, header) != 1) return 0;
  std::size_t written = 0;
  if (stream->write(header.data(), header.size(), written) != Result::ok) return 0;
  if (written != header.size()) return 0;
  return stream->commit() == Result::ok ? 1 : 0;
}

bool ReadNoteHeaderStream(compound::Storage& storage, std::u16string_view name, compound::Access access,
                          NoteRecord& record) {
  compound::Stream stream;
  if (storage.openStream(name, access, stream) != Result::ok) return false;
  compound::ElementInfo info;
  if (stream.stat(info) != Result::ok || info.size == 0 || info.size > kMaxNoteHeaderBytes) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.size));
  std::size_t got = 0;
  if (stream.read(bytes.data(), bytes.size(), got) != Result::ok || got != bytes.size()) return false;
  int position = 0;
  return ReadNoteHeader(bytes.data(), &record, bytes.size(), &position) == NoteHeaderResult::Ok;
}

int FixStreamIdFromName(compound::Stream* stream) {
  if (stream == nullptr || !*stream) return 0;
  if (stream->seek(0, compound::SeekOrigin::begin) != Result::ok) return 0;
  compound::ElementInfo info;
  if (stream->stat(info) != Result::ok) return 0;
  std::string name;
  WideToAnsi(info.name, name);
  std::uint32_t number = 0;
  if (IsItemElementName(name) != 1 || ParseElementId(name, &number) != 1) return 0;
  if (number > 0xFFFF) return 0;

  std::uint8_t leading[2];
  std::size_t got = 0;
  if (stream->read(leading, sizeof leading, got) != Result::ok || got < sizeof leading) return 0;
  if (loadU16(leading) == number) return 1;

  storeU16(leading, static_cast<std::uint16_t>(number));
  if (stream->seek(0, compound::SeekOrigin::begin) != Result::ok) return 0;
  std::size_t written = 0;
  if (stream->write(leading, sizeof leading, written) != Result::ok || written < sizeof leading) return 0;
  return stream->commit() == Result::ok ? 1 : 0;
}

int FixNoteStreamId(compound::Storage* storage, std::int64_t n) {
  if (storage == nullptr || !*storage) return 0;
  std::u16string name;
  if (MakeElementName(n, name) != 1) return 0;
  compound::Stream stream;
  if (storage->openStream(name, compound::Access::readWrite, stream) != Result::ok) return 0;
  const int fixed = FixStreamIdFromName(&stream);
  stream.release();
  return fixed;
}

bool ReadWholeStream(compound::Stream& stream, std::uint64_t cap, std::vector<std::uint8_t>& out) {
  out.clear();
  compound::ElementInfo info;
  if (!stream || stream.stat(info) != compound::Result::ok || info.size > cap ||
      stream.seek(0, compound::SeekOrigin::begin) != compound::Result::ok) {
    return false;
  }
  out.assign(static_cast<std::size_t>(info.size), 0);
  std::size_t got = 0;
  if (out.empty() || (stream.read(out.data(), out.size(), got) == compound::Result::ok && got == out.size())) {
    return true;
  }
  out.clear();
  return false;
}

int SendStreamToSocket(compound::Stream* stream, const platform::Socket& socket, int* sent) {
  if (sent != nullptr) *sent = 0;
  if (stream == nullptr || !*stream) return 0;
  std::uint8_t piece[512];
  std::int64_t total = 0;
  for (;;) {
    std::size_t got = 0;
    if (stream->read(piece, sizeof piece, got) != Result::ok) return 0;
    if (got == 0) return 1;
    if (!platform::sendAll(socket, piece, got).ok()) return 0;
    total += static_cast<std::int64_t>(got);
    // The count is an int: a stream past 2 GiB reports INT_MAX, never a wrapped count.
    if (sent != nullptr) *sent = static_cast<int>(std::min<std::int64_t>(total, INT_MAX));
  }
}

}  // namespace quorix::client
