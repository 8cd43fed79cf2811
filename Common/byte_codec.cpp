#include "byte_codec.h"

#include <algorithm>
#include <cstring>

namespace quorix {

const char* describe(DecodeError error) {
  switch (error) {
    case DecodeError::None: return "no error";
    case DecodeError::ShortInput: return "field runs past the end of the input";
    case DecodeError::OverCap: return "length or count above the allowed maximum";
    case DecodeError::BadName: return "name is not a safe path element";
  }
  return "unknown decode error";
}

std::uint16_t loadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t loadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void storeU16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

void storeU32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

DecodeError ByteReader::readU8(std::uint8_t& out) {
  if (remaining() < 1) return DecodeError::ShortInput;
  out = bytes_[position_++];
  return DecodeError::None;
}

DecodeError ByteReader::readU16(std::uint16_t& out) {
  if (remaining() < 2) return DecodeError::ShortInput;
  out = loadU16(bytes_.data() + position_);
  position_ += 2;
  return DecodeError::None;
}

DecodeError ByteReader::readU32(std::uint32_t& out) {
  if (remaining() < 4) return DecodeError::ShortInput;
  out = loadU32(bytes_.data() + position_);
  position_ += 4;
  return DecodeError::None;
}

DecodeError ByteReader::readFloat(float& out) {
  std::uint32_t raw = 0;
  if (DecodeError e = readU32(raw); e != DecodeError::None) return e;
  std::memcpy(&out, &raw, sizeof out);
  return DecodeError::None;
}

DecodeError ByteReader::readString16(std::string& out, std::size_t maxLength) {
  if (remaining() < 2) return DecodeError::ShortInput;
  const std::size_t length = loadU16(bytes_.data() + position_);
  if (length > maxLength) return DecodeError::OverCap;
  if (remaining() - 2 < length) return DecodeError::ShortInput;
  out.assign(reinterpret_cast<const char*>(bytes_.data() + position_ + 2), length);
  position_ += 2 + length;
  return DecodeError::None;
}

DecodeError ByteReader::readString16View(std::string_view& out, std::size_t maxLength) {
  if (remaining() < 2) return DecodeError::ShortInput;
  const std::size_t length = loadU16(bytes_.data() + position_);
  if (length > maxLength) return DecodeError::OverCap;
  if (remaining() - 2 < length) return DecodeError::ShortInput;
  out = std::string_view(reinterpret_cast<const char*>(bytes_.data() + position_ + 2), length);
  position_ += 2 + length;
  return DecodeError::None;
}

DecodeError ByteReader::readString32(std::string& out, std::size_t maxLength) {
  if (remaining() < 4) return DecodeError::ShortInput;
  const std::size_t length = loadU32(bytes_.data() + position_);
  if (length > maxLength) return DecodeError::OverCap;
  if (remaining() - 4 < length) return DecodeError::ShortInput;
  out.assign(reinterpret_cast<const char*>(bytes_.data() + position_ + 4), length);
  position_ += 4 + length;
  return DecodeError::None;
}

DecodeError ByteReader::readBytes(std::size_t count, std::vector<std::uint8_t>& out) {
  if (remaining() < count) return DecodeError::ShortInput;
  out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(position_),
             bytes_.begin() + static_cast<std::ptrdiff_t>(position_ + count));
  position_ += count;
  return DecodeError::None;
}

DecodeError ByteReader::readBytes(std::size_t count, std::string& out) {
  if (remaining() < count) return DecodeError::ShortInput;
  out.assign(reinterpret_cast<const char*>(bytes_.data() + position_), count);
  position_ += count;
  return DecodeError::None;
}

DecodeError ByteReader::skip(std::size_t count) {
  if (remaining() < count) return DecodeError::ShortInput;
  position_ += count;
  return DecodeError::None;
}

void ByteWriter::writeU16(std::uint16_t value) {
  std::uint8_t raw[2];
  storeU16(raw, value);
  bytes_.insert(bytes_.end(), raw, raw + 2);
}

void ByteWriter::writeU32(std::uint32_t value) {
  std::uint8_t raw[4];
  storeU32(raw, value);
  bytes_.insert(bytes_.end(), raw, raw + 4);
}

void ByteWriter::writeFloat(float value) {
  std::uint32_t raw = 0;
  std::memcpy(&raw, &value, sizeof raw);
  writeU32(raw);
}

bool ByteWriter::writeString16(std::string_view text) {
  if (text.size() > 0xFFFF) return false;
  writeU16(static_cast<std::uint16_t>(text.size()));
  writeBytes(text.data(), text.size());
  return true;
}

void ByteWriter::writeString32(std::string_view text) {
  writeU32(static_cast<std::uint32_t>(text.size()));
  writeBytes(text.data(), text.size());
}

void ByteWriter::writeBytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

void ByteWriter::patchU16(std::size_t offset, std::uint16_t value) {
  if (offset + 2 <= bytes_.size()) storeU16(bytes_.data() + offset, value);
}

void ByteWriter::patchU32(std::size_t offset, std::uint32_t value) {
  if (offset + 4 <= bytes_.size()) storeU32(bytes_.data() + offset, value);
}

bool isSafePathElement(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

int PackU16(std::uint8_t* buffer, std::uint16_t value, std::uint32_t, std::uint32_t* offset) {
  storeU16(buffer + *offset, value);
  *offset += 2;
  return 1;
}

int PackU32(std::uint8_t* buffer, std::uint32_t value, std::uint32_t, std::uint32_t* offset) {
  storeU32(buffer + *offset, value);
  *offset += 4;
  return 1;
}

int PackString(std::uint8_t* buffer, const char* text, std::uint32_t capacity, std::uint32_t* offset) {
  const std::size_t length = text ? std::strlen(text) : 0;
  if (length > 0xFFFF) return 0;
  PackU16(buffer, static_cast<std::uint16_t>(length), capacity, offset);
  if (length != 0) std::memcpy(buffer + *offset, text, length);
  *offset += static_cast<std::uint32_t>(length);
  return 1;
}

int PackBytes(std::uint8_t* buffer, const void* bytes, std::uint32_t count, std::uint32_t* offset) {
  if (count != 0) std::memcpy(buffer + *offset, bytes, count);
  *offset += count;
  return 1;
}

int UnpackU16(const std::uint8_t* buffer, std::uint16_t* out, std::uint32_t length, std::uint32_t* offset) {
  if (!buffer || !offset || std::uint64_t{*offset} + 2 > length) return 0;
  *out = loadU16(buffer + *offset);
  *offset += 2;
  return 1;
}

int UnpackU32(const std::uint8_t* buffer, std::uint32_t* out, std::uint32_t length, std::uint32_t* offset) {
  if (!buffer || !offset || std::uint64_t{*offset} + 4 > length) return 0;
  *out = loadU32(buffer + *offset);
  *offset += 4;
  return 1;
}

int UnpackString(const std::uint8_t* buffer, std::string* out, std::uint32_t length, std::uint32_t* offset) {
  if (!buffer || !offset || length == 0) return 0;
  if (std::uint64_t{*offset} + 2 > length) return 0;
  const std::uint32_t count = loadU16(buffer + *offset);
  if (std::uint64_t{*offset} + 2 + count > length) return 0;
  // The text is what a NUL-terminated copy holds: up to its first NUL.
  const auto* text = reinterpret_cast<const char*>(buffer + *offset + 2);
  out->assign(text, static_cast<std::size_t>(std::find(text, text + count, '\0') - text));
  *offset += 2 + count;
  return 1;
}

int UnpackBytes(const std::uint8_t* buffer, std::vector<std::uint8_t>* out, std::uint32_t length,
                std::uint32_t count, std::uint32_t* offset) {
  if (!buffer || !offset || length == 0) return 0;
  if (std::uint64_t{*offset} + count > length) return 0;
  out->assign(buffer + *offset, buffer + *offset + count);
  *offset += count;
  return 1;
}

std::u16string NarrowToWide(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (char c : text) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return wide;
}

std::string WideToNarrow(std::u16string_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (char16_t unit : text) narrow.push_back(static_cast<char>(unit & 0xFF));
  return narrow;
}

}  // namespace quorix
