#include "Client/Quorix/settings/client_profile.h"

#include <atomic>

namespace quorix::client {
namespace {

std::atomic<Profile*> gProfile{nullptr};

}  // namespace

void setApplicationProfile(Profile* profile) { gProfile.store(profile); }

Profile* applicationProfile() { return gProfile.load(); }

int Profile::GetProfileInt(std::string_view section, std::string_view name, int defaultValue) const {
  const auto value = user_->readDword(section, name);
  return value ? static_cast<int>(*value) : defaultValue;
}

std::string Profile::GetProfileString(std::string_view section, std::string_view name,
                                      std::string_view defaultValue) const {
  const auto value = user_->readString(section, name);
  return value ? *value : std::string(defaultValue);
}

bool Profile::WriteProfileInt(std::string_view section, std::string_view name, int value) {
  return user_->writeDword(section, name, static_cast<std::uint32_t>(value)) == settings::SettingsResult::Ok;
}

bool Profile::WriteProfileString(std::string_view section, std::string_view name, std::string_view value) {
  return user_->writeString(section, name, value) == settings::SettingsResult::Ok;
}

bool Profile::KeyExists(std::string_view key) const { return user_->hasSection(key); }

std::vector<std::string> Profile::KeyValueNames(std::string_view key) const { return user_->valueNames(key); }

bool Profile::ReplaceKeyValues(std::string_view key, const std::vector<std::string>& names) {
  std::vector<std::pair<std::string, std::string>> values;
  values.reserve(names.size());
  for (const std::string& name : names) values.emplace_back(name, std::string());
  return user_->replaceSection(key, values) == settings::SettingsResult::Ok;
}

std::string Profile::GetMachineString(std::string_view key, std::string_view name) const {
  if (machine_ == nullptr) return {};
  return machine_->readString(key, name).value_or(std::string());
}

}  // namespace quorix::client
