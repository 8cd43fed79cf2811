#include "settings_store.h"

#include <cerrno>
#include <span>
#include <vector>

#include "Platform/files/file_io.h"

namespace quorix::settings {
namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

SettingSection* findSection(std::vector<SettingSection>& sections, std::string_view name) {
  for (auto& s : sections) {
    if (equalsIgnoreCase(s.name, name)) return &s;
  }
  return nullptr;
}

const SettingSection* findSection(const std::vector<SettingSection>& sections, std::string_view name) {
  for (const auto& s : sections) {
    if (equalsIgnoreCase(s.name, name)) return &s;
  }
  return nullptr;
}

// Reads the whole file; a missing file gives an empty text.
SettingsResult readWholeFile(const std::string& path, std::string& out) {
  out.clear();
  std::vector<std::uint8_t> bytes;
  const platform::FileStatus read = platform::readWholeFile(path, SettingsStore::kMaxFileSize, bytes);
  if (read.code == platform::FileCode::NotFound && read.error == ENOENT) return SettingsResult::Ok;
  if (read.code == platform::FileCode::TooLarge) return SettingsResult::TooLarge;
  if (!read.ok()) return SettingsResult::IoError;
  out.assign(bytes.begin(), bytes.end());
  return SettingsResult::Ok;
}

}  // namespace

const char* describe(SettingsResult result) {
  switch (result) {
    case SettingsResult::Ok: return "ok";
    case SettingsResult::ReadOnly: return "settings file has unreadable lines and is kept read-only";
    case SettingsResult::TooLarge: return "settings file is too large";
    case SettingsResult::BadName: return "invalid section or value name";
    case SettingsResult::IoError: return "settings file could not be read or written";
  }
  return "unknown settings result";
}

SettingsResult replaceFileAtomically(const std::string& path, std::string_view bytes) {
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    // A folder that cannot be made shows as a failed write just below.
    (void)platform::makeFolders(path.substr(0, slash), 0777);
  }
  platform::ReplaceOptions options;
  options.temporary = path + ".tmp";
  options.mode = 0600;
  const platform::FileStatus written = platform::replaceFileAtomically(
      path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), options);
  return written.ok() ? SettingsResult::Ok : SettingsResult::IoError;
}

SettingsResult SettingsStore::open(const std::string& path) {
  std::string text;
  const SettingsResult read = readWholeFile(path, text);
  std::lock_guard lock(mutex_);
  path_ = path;
  sections_.clear();
  readOnly_ = read != SettingsResult::Ok;
  if (read != SettingsResult::Ok) return read;
  ParsedSettings parsed = parseSettingsText(text);
  sections_ = std::move(parsed.sections);
  readOnly_ = !parsed.badLines.empty();
  return readOnly_ ? SettingsResult::ReadOnly : SettingsResult::Ok;
}

bool SettingsStore::readOnly() const {
  std::lock_guard lock(mutex_);
  return readOnly_;
}

const SettingEntry* SettingsStore::findEntryLocked(std::string_view section, std::string_view name) const {
  const SettingSection* s = findSection(sections_, section);
  if (s == nullptr) return nullptr;
  for (const auto& entry : s->entries) {
    if (equalsIgnoreCase(entry.name, name)) return &entry;
  }
  return nullptr;
}

std::optional<std::uint32_t> SettingsStore::readDword(std::string_view section, std::string_view name) const {
  std::lock_guard lock(mutex_);
  const SettingEntry* entry = findEntryLocked(section, name);
  if (entry == nullptr) return std::nullopt;
  if (const auto* number = std::get_if<std::uint32_t>(&entry->value)) return *number;
  return std::nullopt;
}

std::optional<std::string> SettingsStore::readString(std::string_view section, std::string_view name) const {
  std::lock_guard lock(mutex_);
  const SettingEntry* entry = findEntryLocked(section, name);
  if (entry == nullptr) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&entry->value)) return *text;
  return std::nullopt;
}

bool SettingsStore::hasSection(std::string_view section) const {
  std::lock_guard lock(mutex_);
  return findSection(sections_, section) != nullptr;
}

std::vector<std::string> SettingsStore::valueNames(std::string_view section) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  if (const SettingSection* s = findSection(sections_, section)) {
    for (const auto& entry : s->entries) names.push_back(entry.name);
  }
  return names;
}

SettingsResult SettingsStore::commitLocked(std::vector<SettingSection> sections) {
  if (readOnly_) return SettingsResult::ReadOnly;
  const SettingsResult written = replaceFileAtomically(path_, formatSettingsText(sections));
  if (written == SettingsResult::Ok) sections_ = std::move(sections);
  return written;
}

SettingsResult SettingsStore::storeLocked(std::string_view section, std::string_view name, SettingValue value) {
  if (!isValidSettingName(section) || !isValidSettingName(name)) return SettingsResult::BadName;
  std::vector<SettingSection> next = sections_;
  SettingSection* s = findSection(next, section);
  if (s == nullptr) {
    next.push_back(SettingSection{std::string(section), {}});
    s = &next.back();
  }
  bool replaced = false;
  for (auto& entry : s->entries) {
    if (equalsIgnoreCase(entry.name, name)) {
      entry.value = value;
      replaced = true;
      break;
    }
  }
  if (!replaced) s->entries.push_back(SettingEntry{std::string(name), std::move(value)});
  return commitLocked(std::move(next));
}

SettingsResult SettingsStore::writeDword(std::string_view section, std::string_view name, std::uint32_t value) {
  std::lock_guard lock(mutex_);
  return storeLocked(section, name, value);
}

SettingsResult SettingsStore::writeString(std::string_view section, std::string_view name, std::string_view value) {
  std::lock_guard lock(mutex_);
  return storeLocked(section, name, std::string(value));
}

SettingsResult SettingsStore::deleteValue(std::string_view section, std::string_view name) {
  std::lock_guard lock(mutex_);
  std::vector<SettingSection> next = sections_;
  SettingSection* s = findSection(next, section);
  if (s == nullptr) return SettingsResult::Ok;
  std::erase_if(s->entries, [&](const SettingEntry& e) { return equalsIgnoreCase(e.name, name); });
  return commitLocked(std::move(next));
}

SettingsResult SettingsStore::createSection(std::string_view section) {
  if (!isValidSettingName(section)) return SettingsResult::BadName;
  std::lock_guard lock(mutex_);
  if (findSection(sections_, section) != nullptr) return SettingsResult::Ok;
  std::vector<SettingSection> next = sections_;
  next.push_back(SettingSection{std::string(section), {}});
  return commitLocked(std::move(next));
}

SettingsResult SettingsStore::replaceSection(std::string_view section,
                                             const std::vector<std::pair<std::string, std::string>>& values) {
  if (!isValidSettingName(section)) return SettingsResult::BadName;
  SettingSection replacement{std::string(section), {}};
  for (const auto& [name, value] : values) {
    if (!isValidSettingName(name)) return SettingsResult::BadName;
    replacement.entries.push_back(SettingEntry{name, value});
  }
  std::lock_guard lock(mutex_);
  std::vector<SettingSection> next = sections_;
  if (SettingSection* s = findSection(next, section)) {
    replacement.name = s->name;
    *s = std::move(replacement);
  } else {
    next.push_back(std::move(replacement));
  }
  return commitLocked(std::move(next));
}

}  // namespace quorix::settings
