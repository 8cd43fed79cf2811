// The recipients chosen for one send: the To, Cc and third lists as the
// send-to dialog returns them, and two words that travel after them. Packed
// inside a note's envelope as three u16-counted strings and two u32 words,
// 14 bytes plus the three lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Common/byte_codec.h"

namespace quorix::client {

struct NoteAddressRecord {
  std::string to;
  std::string cc;
  std::string thirdList;
  std::int32_t firstWord = 0;  // nothing in the client gives either word another value
  std::int32_t secondWord = 0;

  bool operator==(const NoteAddressRecord&) const = default;
};

// 14 plus the lengths of the three lists.
std::size_t NoteAddressSize(const NoteAddressRecord& record);

// Appends the packed record. False, with nothing appended, when a list is
// too long for its u16 count.
[[nodiscard]] bool PackNoteAddress(const NoteAddressRecord& record, ByteWriter& out);

// Reads one packed record at the reader's position. On failure (a list or a
// word runs past the end) out and the reader's position are left as they
// were.
DecodeError ReadNoteAddress(ByteReader& reader, NoteAddressRecord& out);

}  // namespace quorix::client
