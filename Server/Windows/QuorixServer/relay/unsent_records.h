// The records of the server's two stores, one per stream, packed with the
// server's record codec (little-endian; a string is a u16 count and that
// many bytes):
//
//   UnsentMessageRecord  note id u32, version u16, receive time u32, second
//                        word u32, sender, To, Cc, third list, header length
//                        H u32, header (H bytes), body length u32, body file
//                        path, failed To, failed Cc, failed third list
//   UnsentAckRecord      version u16, note time u32, delivery time u32, note
//                        sender, recipient, fixed text "Quorix"
//
// Packing refuses a text that does not fit its u16 count rather than cut
// it; unpacking stops at the first field that runs past the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Server/Windows/QuorixServer/relay/message_record.h"

namespace quorix::server {

struct UnsentAckRecord {
  std::uint16_t version = 0;
  std::string noteSender;
  std::string recipient;
  std::uint32_t noteTime = 0;      // the note's receive time at the server
  std::uint32_t deliveryTime = 0;  // when the late delivery succeeded
  std::string fixedText = "Quorix";
};

// The bytes PackNoteRecord makes of record when its header holds
// headerBytes bytes: its fixed fields, the header, and each text up to its
// first NUL with its count.
std::uint64_t packedNoteRecordSize(const MessageRecord& record, std::uint64_t headerBytes);

// 1 and the packed record; 0 when a field does not fit its count (out untouched).
int PackNoteRecord(const MessageRecord& record, std::vector<std::uint8_t>& out);
// 1 and the record; 0 when a field runs past the bytes (out untouched).
int UnpackNoteRecord(MessageRecord& out, const std::uint8_t* bytes, std::uint32_t length);

int PackAckRecord(const UnsentAckRecord& record, std::vector<std::uint8_t>& out);
int UnpackAckRecord(UnsentAckRecord& out, const std::uint8_t* bytes, std::uint32_t length);

}  // namespace quorix::server
