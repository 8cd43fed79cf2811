// The client's profile: its per-user settings, read and written as integers
// and strings by section and name, as the program's profile functions do.
// A value that is absent reads as the caller's default, which is never
// written back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/settings/settings_store.h"

namespace quorix::client {

class Profile {
 public:
  // user: the per-user store; machine: the machine-wide one, may be null.
  explicit Profile(settings::SettingsStore* user, const settings::SettingsStore* machine = nullptr)
      : user_(user), machine_(machine) {}

  int GetProfileInt(std::string_view section, std::string_view name, int defaultValue) const;
  std::string GetProfileString(std::string_view section, std::string_view name,
                               std::string_view defaultValue) const;
  bool WriteProfileInt(std::string_view section, std::string_view name, int value);
  bool WriteProfileString(std::string_view section, std::string_view name, std::string_view value);

  // A key of its own (such as TimeZones): whether it exists, its value
  // names, and their replacement: the key then holds exactly these names,
  // each an empty string value, after one write (created when absent).
  bool KeyExists(std::string_view key) const;
  std::vector<std::string> KeyValueNames(std::string_view key) const;
  bool ReplaceKeyValues(std::string_view key, const std::vector<std::string>& names);

  // A machine-wide string value; empty when absent or when there is no
  // machine store.
  std::string GetMachineString(std::string_view key, std::string_view name) const;

  settings::SettingsStore* store() const { return user_; }

 private:
  settings::SettingsStore* user_;
  const settings::SettingsStore* machine_;
};

// The profile of the running application; null when there is none (then
// every accessor does nothing and every getter leaves its outputs alone).
void setApplicationProfile(Profile* profile);
Profile* applicationProfile();

}  // namespace quorix::client
