#include "Client/Quorix/records/client_codec.h"

#include <cstring>

#include "Common/byte_codec.h"

namespace quorix::client {
namespace {

// A reader over the record's first `length` bytes, already at the offset;
// false when the offset lies outside the record.
bool readerAt(const std::uint8_t* buffer, std::uint16_t length, const int* offset, ByteReader& reader) {
  if (buffer == nullptr || offset == nullptr || *offset < 0 || *offset > length) return false;
  reader = ByteReader(buffer, length);
  return reader.skip(static_cast<std::size_t>(*offset)) == DecodeError::None;
}

}  // namespace

int PutUInt16(std::uint8_t* buffer, std::uint16_t value, std::uint16_t, int* offset) {
  storeU16(buffer + *offset, value);
  *offset += 2;
  return 1;
}

int PutUInt32(std::uint8_t* buffer, std::uint32_t value, std::uint16_t, int* offset) {
  storeU32(buffer + *offset, value);
  *offset += 4;
  return 1;
}

int PutCString(std::uint8_t* buffer, std::string_view text, std::uint16_t capacity, int* offset) {
  if (text.size() > 0xFFFF) return 0;
  PutUInt16(buffer, static_cast<std::uint16_t>(text.size()), capacity, offset);
  if (!text.empty()) std::memcpy(buffer + *offset, text.data(), text.size());
  *offset += static_cast<int>(text.size());
  return 1;
}

int GetUInt16(const std::uint8_t* buffer, std::uint16_t* out, std::uint16_t length, int* offset) {
  ByteReader reader(nullptr, 0);
  if (!readerAt(buffer, length, offset, reader) || reader.readU16(*out) != DecodeError::None) return 0;
  *offset += 2;
  return 1;
}

int GetUInt32(const std::uint8_t* buffer, std::uint32_t* out, std::uint16_t length, int* offset) {
  ByteReader reader(nullptr, 0);
  if (!readerAt(buffer, length, offset, reader) || reader.readU32(*out) != DecodeError::None) return 0;
  *offset += 4;
  return 1;
}

int GetCString(const std::uint8_t* buffer, std::string& out, std::uint16_t length, int* offset) {
  if (length == 0) return 0;
  ByteReader reader(nullptr, 0);
  std::string text;
  if (!readerAt(buffer, length, offset, reader) || reader.readString16(text) != DecodeError::None) return 0;
  *offset += static_cast<int>(2 + text.size());
  // The text ends at its first NUL byte, as a C string would.
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  out = std::move(text);
  return 1;
}

int PackLoginRequest(std::string_view userName, std::string_view passwordText, std::vector<std::uint8_t>& out) {
  out.clear();
  ByteWriter writer;
  if (!writer.writeString16(userName) || !writer.writeString16(passwordText)) return -1;
  out = writer.take();
  return static_cast<int>(out.size());
}

}  // namespace quorix::client
