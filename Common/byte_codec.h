// The one byte reader and writer of the project. Every record that crosses
// the network, a stream or a file is little-endian and byte-packed: u8, u16,
// u32, 4-byte IEEE floats, and strings as a u16 count plus that many bytes.
//
// ByteReader checks each field against what remains before it reads it and
// against a caller-given cap before it allocates; a failed read leaves the
// position unchanged, so a caller can stop at the first failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorix {

enum class DecodeError {
  None,
  ShortInput,    // the field runs past the end of the input
  OverCap,       // a length or count is larger than the caller allows
  BadName,       // a name that would become part of a path is unsafe
};

const char* describe(DecodeError error);

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  ByteReader(const void* data, std::size_t size)
      : bytes_(static_cast<const std::uint8_t*>(data), size) {}

  std::size_t position() const { return position_; }
  std::size_t remaining() const { return bytes_.size() - position_; }
  bool atEnd() const { return position_ == bytes_.size(); }

  DecodeError readU8(std::uint8_t& out);
  DecodeError readU16(std::uint16_t& out);
  DecodeError readU32(std::uint32_t& out);
  DecodeError readFloat(float& out);
  // A u16 count and that many bytes. The count is checked against maxLength
  // and against what remains before anything is copied.
  DecodeError readString16(std::string& out, std::size_t maxLength = 0xFFFF);
  // As readString16, but hands out a view of the bytes instead of a copy:
  // valid as long as the input they were read from.
  DecodeError readString16View(std::string_view& out, std::size_t maxLength = 0xFFFF);
  // A u32 count and that many bytes (the long ";"-joined name lists).
  DecodeError readString32(std::string& out, std::size_t maxLength);
  DecodeError readBytes(std::size_t count, std::vector<std::uint8_t>& out);
  DecodeError readBytes(std::size_t count, std::string& out);
  DecodeError skip(std::size_t count);

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

class ByteWriter {
 public:
  void writeU8(std::uint8_t value) { bytes_.push_back(value); }
  void writeU16(std::uint16_t value);
  void writeU32(std::uint32_t value);
  void writeFloat(float value);
  // Refuses (returns false, writes nothing) a string whose length does not
  // fit the u16 count, instead of letting the count wrap.
  [[nodiscard]] bool writeString16(std::string_view text);
  void writeString32(std::string_view text);
  void writeBytes(const void* data, std::size_t size);
  void writeBytes(std::string_view bytes) { writeBytes(bytes.data(), bytes.size()); }
  // Overwrites a u16/u32 already written, for counts known only at the end.
  void patchU16(std::size_t offset, std::uint16_t value);
  void patchU32(std::size_t offset, std::uint32_t value);
  // Makes room for this many bytes in all, so that writing them allocates once.
  void reserve(std::size_t total) { bytes_.reserve(total); }

  std::size_t size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Little-endian helpers on raw memory, for fixed layouts.
std::uint16_t loadU16(const std::uint8_t* p);
std::uint32_t loadU32(const std::uint8_t* p);
void storeU16(std::uint8_t* p, std::uint16_t value);
void storeU32(std::uint8_t* p, std::uint32_t value);

// True when a name may become a single element of a path: not empty, no "/"
// or "\", not "." or "..", no NUL byte.
bool isSafePathElement(std::string_view name);

// The server's record codec: a caller-owned buffer and a running offset.
// Puts write without checking room (the caller sized the buffer); gets check
// every field against the length and advance only on success. All return 1
// on success and 0 on failure.
int PackU16(std::uint8_t* buffer, std::uint16_t value, std::uint32_t capacity, std::uint32_t* offset);
int PackU32(std::uint8_t* buffer, std::uint32_t value, std::uint32_t capacity, std::uint32_t* offset);
// Refuses a text of 65,536 bytes or more rather than wrapping its count.
int PackString(std::uint8_t* buffer, const char* text, std::uint32_t capacity, std::uint32_t* offset);
int PackBytes(std::uint8_t* buffer, const void* bytes, std::uint32_t count, std::uint32_t* offset);
int UnpackU16(const std::uint8_t* buffer, std::uint16_t* out, std::uint32_t length, std::uint32_t* offset);
int UnpackU32(const std::uint8_t* buffer, std::uint32_t* out, std::uint32_t length, std::uint32_t* offset);
// A string is read, as PackString writes it, as a NUL-terminated text: a NUL
// inside its count ends the text (the count is still skipped whole).
int UnpackString(const std::uint8_t* buffer, std::string* out, std::uint32_t length, std::uint32_t* offset);
int UnpackBytes(const std::uint8_t* buffer, std::vector<std::uint8_t>* out, std::uint32_t length,
                std::uint32_t count, std::uint32_t* offset);
// Each byte becomes one UTF-16 unit and back (names of store elements).
std::u16string NarrowToWide(std::string_view text);
std::string WideToNarrow(std::u16string_view text);

}  // namespace quorix
