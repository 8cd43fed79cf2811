#include "text_fields.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace quorix::hardware {

std::string_view trimSpace(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool splitField(std::string_view line, char separator, std::string_view& key,
                std::string_view& value) {
  const std::size_t at = line.find(separator);
  if (at == std::string_view::npos) return false;
  key = trimSpace(line.substr(0, at));
  value = trimSpace(line.substr(at + 1));
  return true;
}

std::string unquoteShellValue(std::string_view value) {
  std::string out;
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
    out.assign(value.substr(1, value.size() - 2));
    return out;
  }
  const bool doubleQuoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
  if (doubleQuoted) value = value.substr(1, value.size() - 2);
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    out.push_back(value[i]);
  }
  return out;
}

std::string unescapeMountField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      unsigned value = 0;
      bool octal = true;
      for (char d : digits) {
        if (d < '0' || d > '7') {
          octal = false;
          break;
        }
        value = value * 8 + static_cast<unsigned>(d - '0');
      }
      if (octal && value <= 0xFF) {
        out.push_back(static_cast<char>(value));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

std::string decimalText(std::uint64_t value, std::size_t width) {
  char digits[20];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto count = static_cast<std::size_t>(end - digits);
  std::string text(count < width ? width - count : 0, ' ');
  text.append(digits, count);
  return text;
}

void copyToField(char* field, std::size_t size, std::string_view text) {
  const std::size_t count = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), count);
  field[count] = '\0';
}

bool parseUnsigned(std::string_view text, std::uint64_t& out, int base) {
  if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

namespace {

unsigned char foldCase(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

}  // namespace

int compareNoCase(std::string_view a, std::string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char x = foldCase(a[i]);
    const unsigned char y = foldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool equalNoCase(std::string_view a, std::string_view b) { return compareNoCase(a, b) == 0; }

}  // namespace quorix::hardware
