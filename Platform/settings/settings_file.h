// Text form of a settings file: sections in brackets, one typed value per line.
//
//   [Default]
//   TimeSync = dword:1
//   Title = string:"Quorix"
//
// Strings are written in double quotes with \\, \", \n, \r, \t and \xHH
// escapes for the backslash, the quote and every control byte; other bytes
// (8-bit text) are written as they are. Lines starting with '#' are comments.
// A section may be present with no values (a key that exists but is empty).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorix::settings {

// One value: a 32-bit number or an 8-bit text.
using SettingValue = std::variant<std::uint32_t, std::string>;

struct SettingEntry {
  std::string name;
  SettingValue value;
};

struct SettingSection {
  std::string name;
  std::vector<SettingEntry> entries;
};

struct ParsedSettings {
  std::vector<SettingSection> sections;
  // Lines that could not be read (1-based). The good lines are kept.
  std::vector<std::size_t> badLines;
};

// Reads the text form. Never fails as a whole: every unreadable line is
// listed in badLines and skipped, the rest is kept.
ParsedSettings parseSettingsText(std::string_view text);

// Writes the text form that parseSettingsText reads back unchanged.
std::string formatSettingsText(const std::vector<SettingSection>& sections);

// A section or value name: not empty, no '=', '[', ']', line break or NUL,
// no leading '#' and no blank at either end.
bool isValidSettingName(std::string_view name);

// The quoted, escaped form of a text, and back. unquoteSettingString returns
// false for a malformed quoted text.
std::string quoteSettingString(std::string_view text);
bool unquoteSettingString(std::string_view quoted, std::string& out);

}  // namespace quorix::settings
