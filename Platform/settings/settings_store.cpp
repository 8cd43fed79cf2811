#include "settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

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
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? SettingsResult::Ok : SettingsResult::IoError;
  SettingsResult result = SettingsResult::Ok;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result = SettingsResult::IoError;
      break;
    }
    if (got == 0) break;
    if (out.size() + static_cast<std::size_t>(got) > SettingsStore::kMaxFileSize) {
      result = SettingsResult::TooLarge;
      break;
    }
    out.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (result != SettingsResult::Ok) out.clear();
  return result;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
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
  std::error_code ec;
  const std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return SettingsResult::IoError;
  const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return SettingsResult::IoError;
  }
  // Make the new name itself durable.
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return SettingsResult::Ok;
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
