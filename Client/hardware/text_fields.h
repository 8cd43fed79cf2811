// Small parsers for the text files the library reads: "key: value" lines of
// /proc, KEY=value lines of os-release and uevent files, the escaped fields of
// the mount table, and the case-insensitive compare that orders every list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorix::hardware {

std::string_view trimSpace(std::string_view text);

// Calls f(line) for every line of text, without its line end.
template <typename F>
void forEachLine(std::string_view text, F&& f) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Splits "key <sep> value" at the first separator; both sides trimmed of
// blanks and tabs. False when the line has no separator.
bool splitField(std::string_view line, char separator, std::string_view& key,
                std::string_view& value);

// The value of an os-release assignment: quotes removed, backslash escapes
// inside double quotes resolved.
std::string unquoteShellValue(std::string_view value);

// A field of the mount table with its octal escapes (\040 for a blank)
// resolved.
std::string unescapeMountField(std::string_view field);

// Whole-field unsigned number in the given base ("0x" allowed for base 16);
// false on anything else or overflow.
bool parseUnsigned(std::string_view text, std::uint64_t& out, int base = 10);

// The decimal digits of value, right-aligned with blanks to at least width
// characters (printf's "%*u" without printf: the poll answers that format
// numbers run often and need nothing else of it).
std::string decimalText(std::uint64_t value, std::size_t width = 0);

// Copies text into a fixed field of size bytes (size > 0), cut to size - 1
// bytes and always terminated, as printf's "%s" fills one.
void copyToField(char* field, std::size_t size, std::string_view text);

// Orders texts as the lists require: bytes compared after folding A-Z into
// a-z, and nothing else folded.
int compareNoCase(std::string_view a, std::string_view b);
bool equalNoCase(std::string_view a, std::string_view b);

}  // namespace quorix::hardware
