#include "Server/Windows/QuorixServer/config/server_settings.h"

#include <algorithm>
#include <mutex>

#include "Platform/files/paths.h"

namespace quorix::server {

ServerSettings SettingsStore::current() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return settings_;
}

void SettingsStore::replace(const ServerSettings& settings) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  settings_ = settings;
  generation_.fetch_add(1);
}

void SettingsStore::update(const std::function<void(ServerSettings&)>& change) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  change(settings_);
  generation_.fetch_add(1);
}

void InitializeData(SettingsStore& settings) {
  ServerSettings defaults;
  defaults.configFilePath = platform::joinPath(platform::systemDirectory(), "qxserver.conf");
  defaults.logPath.clear();
  defaults.databasePath = platform::mapWindowsPath("c:\\quorixdb\\db");
  defaults.reportPath = platform::mapWindowsPath("c:\\quorixdb\\report");
  defaults.quorixdatabasePath = platform::mapWindowsPath("c:\\quorixdb");
  settings.replace(defaults);
}

std::uint32_t unsentSenderNoteShare(const ServerSettings& settings) {
  if (settings.unsentStoreSenderMaxNotes != 0) return settings.unsentStoreSenderMaxNotes;
  return std::max<std::uint32_t>(1, settings.unsentStoreMaxNotes / 5);
}

std::string serverFilePath(const ServerSettings& settings, const std::string& name) {
  return platform::joinPath(settings.quorixdatabasePath, name);
}

}  // namespace quorix::server
