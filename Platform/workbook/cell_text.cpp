#include "Platform/workbook/cell_text.h"

#include <cstdint>
#include <cstdio>

#include "Common/utf8_sequence.h"

namespace quorix::platform::workbook {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// "_xHHHH_": the escape's length in characters.
constexpr std::size_t kEscapeLength = 7;

// The length of the well-formed UTF-8 sequence at the start of rest; 0 when
// none starts there.
std::size_t sequenceLength(std::string_view rest) {
  char32_t character = 0;
  return readUtf8Sequence(rest, character);
}

// The well-formed UTF-8 text, bad bytes replaced.
std::string wellFormed(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = sequenceLength(text.substr(i));
    if (length == 0) {
      out += kReplacement;
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether the character at `at` of a well-formed text is one XML cannot
// carry.
bool unfitForXml(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  if (byte(0) < 0x20) return byte(0) != '\t' && byte(0) != '\n';
  // U+FFFE and U+FFFF: EF BF BE and EF BF BF.
  return byte(0) == 0xEF && at + 2 < text.size() && byte(1) == 0xBF && byte(2) >= 0xBE;
}

// Whether the character at `at` of a well-formed text is written as an
// escape: one XML cannot carry, or the underscore of what a reader would
// take for an escape: "_x" and four hexadecimal digits followed by an
// underscore or by a character whose escape starts with one ("X" too: some
// readers take either).
bool needsEscape(std::string_view text, std::size_t at) {
  if (unfitForXml(text, at)) return true;
  if (text[at] != '_' || at + 7 > text.size() || (text[at + 1] != 'x' && text[at + 1] != 'X')) return false;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    if (!isHexDigit(text[i])) return false;
  }
  return text[at + 6] == '_' || unfitForXml(text, at + 6);
}

// The code point of a well-formed sequence.
std::uint32_t codePoint(std::string_view text, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[at + i])); };
  switch (length) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
}

}  // namespace

std::string fitCellText(std::string_view text) {
  std::string out = wellFormed(text);
  std::size_t characters = 0;
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t length = sequenceLength(std::string_view(out).substr(i));
    characters += needsEscape(out, i) ? kEscapeLength : 1;
    if (characters > kMaxCellCharacters) {
      out.resize(i);
      break;
    }
    i += length;
  }
  return out;
}

std::string cellTextInFile(std::string_view fitted) {
  std::string out;
  out.reserve(fitted.size());
  for (std::size_t i = 0; i < fitted.size();) {
    std::size_t length = sequenceLength(fitted.substr(i));
    if (length == 0) length = 1;  // not fitted: passed on as it is
    if (needsEscape(fitted, i)) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "_x%04X_", static_cast<unsigned>(codePoint(fitted, i, length)));
      out += escape;
    } else {
      out.append(fitted.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace quorix::platform::workbook
