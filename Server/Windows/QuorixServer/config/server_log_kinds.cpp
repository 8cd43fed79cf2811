#include "Server/Windows/QuorixServer/config/server_log_kinds.h"

#include <string>

namespace quorix::server {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digitsFrom(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && isDigit(text[end])) ++end;
  return end;
}

// The length of a dotted address that starts at `at` (four numbers of at
// most 255 joined by dots), with its value; 0 when none starts there.
std::size_t dottedAddressAt(std::string_view text, std::size_t at, std::uint32_t& address) {
  std::size_t position = at;
  std::uint32_t value = 0;
  for (int octet = 0; octet < 4; ++octet) {
    if (octet > 0) {
      if (position >= text.size() || text[position] != '.') return 0;
      ++position;
    }
    const std::size_t end = digitsFrom(text, position);
    if (end == position || end - position > 3) return 0;
    std::uint32_t number = 0;
    for (std::size_t i = position; i < end; ++i) number = number * 10 + static_cast<std::uint32_t>(text[i] - '0');
    if (number > 255) return 0;
    value = (value << 8) | number;
    position = end;
  }
  address = value;
  return position - at;
}

}  // namespace

void LogLine::appendPart(std::string_view part) {
  text_.append(part);
  kind_.push_back(kPartMark);
  parts_.emplace_back(part);
}

void LogLine::takeAddress(std::string_view text) {
  if (address_) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!isDigit(text[i]) || (i > 0 && (isDigit(text[i - 1]) || text[i - 1] == '.'))) continue;
    std::uint32_t address = 0;
    if (dottedAddressAt(text, i, address) > 0) {
      address_ = address;
      return;
    }
  }
}

void LogLine::appendText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == kNameStart) {
      const std::size_t end = text.find(kNameEnd, i + 1);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end;
      // A stray mark inside a name is left out as one outside it is.
      std::string name(text.substr(i + 1, stop - i - 1));
      std::erase_if(name, [](char each) { return each == kNameStart || each == kPartMark; });
      appendPart(name);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (c == kNameEnd || c == kPartMark) {
      ++i;  // a stray mark is never written
    } else if (isDigit(c)) {
      std::uint32_t address = 0;
      const std::size_t dotted = dottedAddressAt(text, i, address);
      if (dotted > 0) {
        if (!address_) address_ = address;
        appendPart(text.substr(i, dotted));
        i += dotted;
      } else {
        const std::size_t end = digitsFrom(text, i);
        appendPart(text.substr(i, end - i));
        i = end;
      }
    } else {
      std::size_t end = i + 1;
      while (end < text.size() && !isDigit(text[end]) && text[end] != kNameStart && text[end] != kNameEnd &&
             text[end] != kPartMark) {
        ++end;
      }
      text_.append(text.substr(i, end - i));
      kind_.append(text.substr(i, end - i));
      i = end;
    }
  }
}

void LogLine::appendField(std::string_view text) {
  takeAddress(text);
  appendPart(text);
}

void LogLine::markCount() { countAt_ = kind_.size(); }

std::string fillKind(const std::string& kind, std::size_t countAt, const std::vector<std::string>& parts,
                     std::string_view countText) {
  std::string out;
  out.reserve(kind.size() + countText.size() + 32);
  std::size_t part = 0;
  for (std::size_t i = 0; i <= kind.size(); ++i) {
    if (i == countAt) out.append(countText);
    if (i == kind.size()) break;
    if (kind[i] != kPartMark) {
      out.push_back(kind[i]);
    } else if (part < parts.size()) {
      out.append(parts[part++]);
    }
  }
  return out;
}

}  // namespace quorix::server
