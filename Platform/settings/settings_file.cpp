#include "settings_file.h"

#include <charconv>

namespace quorix::settings {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parseDword(std::string_view text, std::uint32_t& out) {
  if (text.empty()) return false;
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return error == std::errc() && end == text.data() + text.size();
}

SettingSection* findOrAddSection(std::vector<SettingSection>& sections, std::string_view name) {
  for (auto& s : sections) {
    if (s.name == name) return &s;
  }
  sections.push_back(SettingSection{std::string(name), {}});
  return &sections.back();
}

}  // namespace

bool isValidSettingName(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ' || name.front() == '#') return false;
  for (char c : name) {
    if (c == '=' || c == '[' || c == ']' || c == '\n' || c == '\r' || c == '\0') return false;
  }
  return true;
}

std::string quoteSettingString(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += "\\x";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

bool unquoteSettingString(std::string_view quoted, std::string& out) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
  quoted = quoted.substr(1, quoted.size() - 2);
  std::string text;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    const char c = quoted[i];
    if (c == '"') return false;  // an unescaped quote inside the text
    if (c != '\\') {
      text += c;
      continue;
    }
    if (++i >= quoted.size()) return false;
    switch (quoted[i]) {
      case '\\': text += '\\'; break;
      case '"': text += '"'; break;
      case 'n': text += '\n'; break;
      case 'r': text += '\r'; break;
      case 't': text += '\t'; break;
      case 'x': {
        if (i + 2 >= quoted.size()) return false;
        const int high = hexDigit(quoted[i + 1]);
        const int low = hexDigit(quoted[i + 2]);
        if (high < 0 || low < 0) return false;
        text += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  out = std::move(text);
  return true;
}

ParsedSettings parseSettingsText(std::string_view text) {
  ParsedSettings parsed;
  SettingSection* current = nullptr;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']' || !isValidSettingName(trim(line.substr(1, line.size() - 2)))) {
        parsed.badLines.push_back(lineNumber);
        current = nullptr;  // values below an unreadable header have no home
        continue;
      }
      current = findOrAddSection(parsed.sections, trim(line.substr(1, line.size() - 2)));
      continue;
    }
    const std::size_t equals = line.find('=');
    if (current == nullptr || equals == std::string_view::npos) {
      parsed.badLines.push_back(lineNumber);
      continue;
    }
    const std::string_view name = trim(line.substr(0, equals));
    const std::string_view typed = trim(line.substr(equals + 1));
    SettingEntry entry{std::string(name), std::uint32_t{0}};
    bool good = isValidSettingName(name);
    if (good && typed.starts_with("dword:")) {
      std::uint32_t number = 0;
      good = parseDword(typed.substr(6), number);
      entry.value = number;
    } else if (good && typed.starts_with("string:")) {
      std::string value;
      good = unquoteSettingString(typed.substr(7), value);
      entry.value = std::move(value);
    } else {
      good = false;
    }
    if (!good) {
      parsed.badLines.push_back(lineNumber);
      continue;
    }
    bool replaced = false;
    for (auto& existing : current->entries) {
      if (existing.name == entry.name) {
        existing.value = std::move(entry.value);
        replaced = true;
      }
    }
    if (!replaced) current->entries.push_back(std::move(entry));
  }
  return parsed;
}

std::string formatSettingsText(const std::vector<SettingSection>& sections) {
  std::string out = "# Quorix settings. Values: dword:<number> or string:\"<text>\".\n";
  for (const auto& section : sections) {
    out += "\n[" + section.name + "]\n";
    for (const auto& entry : section.entries) {
      out += entry.name + " = ";
      if (const auto* number = std::get_if<std::uint32_t>(&entry.value)) {
        out += "dword:" + std::to_string(*number);
      } else {
        out += "string:" + quoteSettingString(std::get<std::string>(entry.value));
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace quorix::settings
