// A small typed settings store: sections (keys) holding named dword and
// string values, kept in one text file (settings_file.h) per scope.
//
// Invariants:
//  - Section and value names compare without regard to ASCII case and keep
//    the case they were first written with.
//  - An absent value is told apart from an empty one: reads return nullopt.
//  - Every write replaces the whole file through a temporary copy, fsync and
//    rename, so a crash leaves either the old or the new file, never half.
//  - A file with unreadable lines is opened read-only: its readable values are
//    served, but writes are refused so the damaged original is never replaced.
// All members may be called from any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/settings/settings_file.h"

namespace quorix::settings {

enum class SettingsResult {
  Ok,
  ReadOnly,     // the file had unreadable lines; it is kept as it is
  TooLarge,     // the file is larger than any settings file should be
  BadName,      // an empty name or one holding '=', '[', ']' or a line break
  IoError,      // the file or its temporary copy could not be read or written
};

const char* describe(SettingsResult result);

class SettingsStore {
 public:
  // Largest settings file that is read at all.
  static constexpr std::size_t kMaxFileSize = 1u << 20;

  SettingsStore() = default;
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Loads the file at path. A missing file is an empty store (Ok) that is
  // created, with its folder, at the first write. Returns ReadOnly when some
  // lines could not be read, TooLarge or IoError when nothing could be read
  // (the store is then empty and read-only).
  SettingsResult open(const std::string& path);

  const std::string& path() const { return path_; }
  bool readOnly() const;

  std::optional<std::uint32_t> readDword(std::string_view section, std::string_view name) const;
  std::optional<std::string> readString(std::string_view section, std::string_view name) const;
  bool hasSection(std::string_view section) const;
  // The value names of a section in file order; empty when it is absent.
  std::vector<std::string> valueNames(std::string_view section) const;

  // Each write stores the value (replacing one of the same name, whatever its
  // type) and rewrites the file. On failure the file and the values in memory
  // are left as they were.
  SettingsResult writeDword(std::string_view section, std::string_view name, std::uint32_t value);
  SettingsResult writeString(std::string_view section, std::string_view name, std::string_view value);
  SettingsResult deleteValue(std::string_view section, std::string_view name);
  SettingsResult createSection(std::string_view section);
  // Makes section hold exactly these string values (created when absent),
  // in one rewrite of the file: a crash leaves the old values or the new.
  SettingsResult replaceSection(std::string_view section,
                                const std::vector<std::pair<std::string, std::string>>& values);

 private:
  const SettingEntry* findEntryLocked(std::string_view section, std::string_view name) const;
  SettingsResult storeLocked(std::string_view section, std::string_view name, SettingValue value);
  SettingsResult commitLocked(std::vector<SettingSection> sections);

  mutable std::mutex mutex_;
  std::string path_;
  std::vector<SettingSection> sections_;
  bool readOnly_ = false;
};

// Writes bytes to path through path + ".tmp": write, fsync, rename, fsync of
// the folder. On failure the temporary file is removed and path is untouched.
SettingsResult replaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace quorix::settings
