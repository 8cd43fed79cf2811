// Code page 1252, the code page of every 8-bit text the client keeps in its
// files and sends over the network: a note's subject and address lists, a
// folder name, a reminder's name and note, a PC name, a licence title.
//
// Bytes below 0x80 and from 0xA0 up are the characters of the same value;
// 0x80 to 0x9F hold the euro sign, the curly quotes, the dashes, the ellipsis
// and the like. The five bytes the code page leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) read as the C1 control characters of the same value and
// are written back from them, so every byte string read is written back
// unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorix::client {

// The character a byte stands for.
char16_t characterOfCp1252Byte(unsigned char byte);

// The byte that stands for character c; nothing when the code page has no
// byte for it.
std::optional<unsigned char> cp1252ByteOf(char32_t c);

// 8-bit text as UTF-8 (workbook cells carry UTF-8).
std::string utf8FromCp1252(std::string_view bytes);

// UTF-8 text read from the system (the inventory library's texts) as 8-bit
// text: each character the code page lacks becomes one '?', and a byte that
// begins or continues no well-formed UTF-8 sequence is kept as it is (the
// text was 8-bit already).
std::string cp1252FromUtf8(std::string_view utf8);

}  // namespace quorix::client
