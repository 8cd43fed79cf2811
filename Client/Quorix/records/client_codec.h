// The client's packed-record codec: a caller-owned byte buffer and a running
// int offset that every call advances. Integers are little-endian; a string is
// a u16 length and that many bytes without a terminator.
//
// Puts write without checking room (the caller sized the record first); the
// capacity argument is accepted and not used. Gets check every field against
// the record's length, taken as 16 bits, and advance only on success, so a
// caller can stop at the first failure with its position intact. All return
// 1 on success and 0 on failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorix::client {

int PutUInt16(std::uint8_t* buffer, std::uint16_t value, std::uint16_t capacity, int* offset);
int PutUInt32(std::uint8_t* buffer, std::uint32_t value, std::uint16_t capacity, int* offset);
// Refuses (returns 0, writes nothing, offset unchanged) a text of 65,536 bytes
// or more, whose length would not fit its u16 count.
int PutCString(std::uint8_t* buffer, std::string_view text, std::uint16_t capacity, int* offset);

int GetUInt16(const std::uint8_t* buffer, std::uint16_t* out, std::uint16_t length, int* offset);
int GetUInt32(const std::uint8_t* buffer, std::uint32_t* out, std::uint16_t length, int* offset);
// A NUL byte inside the text ends the text there; the offset still moves past
// all the counted bytes.
int GetCString(const std::uint8_t* buffer, std::string& out, std::uint16_t length, int* offset);

// The login block of the administrator requests: the user name and the
// password text (already hashed by the caller) as two counted strings.
// Returns the block's size with the bytes in out, or -1 with out empty when
// either text is too long for its count.
int PackLoginRequest(std::string_view userName, std::string_view passwordText, std::vector<std::uint8_t>& out);

}  // namespace quorix::client
