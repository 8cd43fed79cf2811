#include "Server/Windows/QuorixServer/relay/unsent_records.h"

#include <cstring>

#include "Common/byte_codec.h"

namespace quorix::server {

namespace {

// What PackString writes for a text: its count and its bytes up to the first NUL.
std::uint32_t packedSize(const std::string& text) {
  return 2 + static_cast<std::uint32_t>(std::strlen(text.c_str()));
}

bool fitsCount(const std::string& text) { return std::strlen(text.c_str()) <= 0xFFFF; }

}  // namespace

std::uint64_t packedNoteRecordSize(const MessageRecord& record, std::uint64_t headerBytes) {
  std::uint64_t size = 4 + 2 + 4 + 4 + 4 + headerBytes + 4;
  for (const std::string* text : {&record.sender, &record.to, &record.cc, &record.third, &record.bodyPath,
                                  &record.failedTo, &record.failedCc, &record.failedThird}) {
    size += packedSize(*text);
  }
  return size;
}

int PackNoteRecord(const MessageRecord& record, std::vector<std::uint8_t>& out) {
  for (const std::string* text : {&record.sender, &record.to, &record.cc, &record.third, &record.bodyPath,
                                  &record.failedTo, &record.failedCc, &record.failedThird}) {
    if (!fitsCount(*text)) return 0;
  }
  const std::uint64_t size = packedNoteRecordSize(record, record.header.size());
  if (size > 0xFFFFFFFFu - 1) return 0;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size) + 1);
  std::uint8_t* b = buffer.data();
  const auto capacity = static_cast<std::uint32_t>(buffer.size());
  std::uint32_t at = 0;
  PackU32(b, record.noteId, capacity, &at);
  PackU16(b, record.version, capacity, &at);
  PackU32(b, record.receiveTime, capacity, &at);
  PackU32(b, record.secondWord, capacity, &at);
  PackString(b, record.sender.c_str(), capacity, &at);
  PackString(b, record.to.c_str(), capacity, &at);
  PackString(b, record.cc.c_str(), capacity, &at);
  PackString(b, record.third.c_str(), capacity, &at);
  PackU32(b, static_cast<std::uint32_t>(record.header.size()), capacity, &at);
  PackBytes(b, record.header.data(), static_cast<std::uint32_t>(record.header.size()), &at);
  PackU32(b, record.bodyLength, capacity, &at);
  PackString(b, record.bodyPath.c_str(), capacity, &at);
  PackString(b, record.failedTo.c_str(), capacity, &at);
  PackString(b, record.failedCc.c_str(), capacity, &at);
  PackString(b, record.failedThird.c_str(), capacity, &at);
  buffer.resize(at);
  out = std::move(buffer);
  return 1;
}

int UnpackNoteRecord(MessageRecord& out, const std::uint8_t* bytes, std::uint32_t length) {
  MessageRecord record;
  std::uint32_t at = 0;
  std::uint32_t headerLength = 0;
  const bool whole = UnpackU32(bytes, &record.noteId, length, &at) && UnpackU16(bytes, &record.version, length, &at) &&
                     UnpackU32(bytes, &record.receiveTime, length, &at) &&
                     UnpackU32(bytes, &record.secondWord, length, &at) &&
                     UnpackString(bytes, &record.sender, length, &at) && UnpackString(bytes, &record.to, length, &at) &&
                     UnpackString(bytes, &record.cc, length, &at) && UnpackString(bytes, &record.third, length, &at) &&
                     UnpackU32(bytes, &headerLength, length, &at) &&
                     UnpackBytes(bytes, &record.header, length, headerLength, &at) &&
                     UnpackU32(bytes, &record.bodyLength, length, &at) &&
                     UnpackString(bytes, &record.bodyPath, length, &at) &&
                     UnpackString(bytes, &record.failedTo, length, &at) &&
                     UnpackString(bytes, &record.failedCc, length, &at) &&
                     UnpackString(bytes, &record.failedThird, length, &at);
  if (!whole) return 0;
  out = std::move(record);
  return 1;
}

int PackAckRecord(const UnsentAckRecord& record, std::vector<std::uint8_t>& out) {
  const std::string* texts[] = {&record.noteSender, &record.recipient, &record.fixedText};
  std::uint32_t size = 10;
  for (const std::string* text : texts) {
    if (!fitsCount(*text)) return 0;
    size += packedSize(*text);
  }
  std::vector<std::uint8_t> buffer(size + 1);
  std::uint8_t* b = buffer.data();
  const auto capacity = static_cast<std::uint32_t>(buffer.size());
  std::uint32_t at = 0;
  PackU16(b, record.version, capacity, &at);
  PackU32(b, record.noteTime, capacity, &at);
  PackU32(b, record.deliveryTime, capacity, &at);
  PackString(b, record.noteSender.c_str(), capacity, &at);
  PackString(b, record.recipient.c_str(), capacity, &at);
  PackString(b, record.fixedText.c_str(), capacity, &at);
  buffer.resize(at);
  out = std::move(buffer);
  return 1;
}

int UnpackAckRecord(UnsentAckRecord& out, const std::uint8_t* bytes, std::uint32_t length) {
  UnsentAckRecord record;
  std::uint32_t at = 0;
  const bool whole = UnpackU16(bytes, &record.version, length, &at) &&
                     UnpackU32(bytes, &record.noteTime, length, &at) &&
                     UnpackU32(bytes, &record.deliveryTime, length, &at) &&
                     UnpackString(bytes, &record.noteSender, length, &at) &&
                     UnpackString(bytes, &record.recipient, length, &at) &&
                     UnpackString(bytes, &record.fixedText, length, &at);
  if (!whole) return 0;
  out = std::move(record);
  return 1;
}

}  // namespace quorix::server
