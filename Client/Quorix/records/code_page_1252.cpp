#include "Client/Quorix/records/code_page_1252.h"

#include "Common/utf8_sequence.h"

namespace quorix::client {

namespace {

// The characters of bytes 0x80 to 0x9F; the five unassigned bytes stand for
// the C1 controls of their own value.
constexpr char16_t kHighCharacters[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

char16_t characterOfCp1252Byte(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighCharacters[byte - 0x80] : char16_t(byte);
}

std::optional<unsigned char> cp1252ByteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (unsigned i = 0; i < 32; ++i) {
    if (kHighCharacters[i] == c) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

std::string utf8FromCp1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char byte : bytes) appendUtf8(out, characterOfCp1252Byte(static_cast<unsigned char>(byte)));
  return out;
}

std::string cp1252FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    // A run of ASCII, most of every text, is the same in both: taken whole.
    std::size_t ascii = 0;
    while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
    out.append(utf8.data(), ascii);
    utf8.remove_prefix(ascii);
    if (utf8.empty()) break;
    char32_t c = 0;
    const std::size_t length = readUtf8Sequence(utf8, c);
    if (length == 0) {  // not UTF-8: a byte of 8-bit text already
      out.push_back(utf8.front());
      utf8.remove_prefix(1);
      continue;
    }
    const std::optional<unsigned char> byte = cp1252ByteOf(c);
    out.push_back(byte ? static_cast<char>(*byte) : '?');
    utf8.remove_prefix(length);
  }
  return out;
}

}  // namespace quorix::client
