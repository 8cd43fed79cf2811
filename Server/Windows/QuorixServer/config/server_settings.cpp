#include "Server/Windows/QuorixServer/config/server_settings.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "Platform/paths.h"

namespace quorix::server {

namespace {

std::shared_mutex gSettingsMutex;
ServerSettings gSettings;
std::atomic<std::uint64_t> gGeneration{1};

}  // namespace

ServerSettings currentSettings() {
  std::shared_lock<std::shared_mutex> lock(gSettingsMutex);
  return gSettings;
}

void replaceSettings(const ServerSettings& settings) {
  std::unique_lock<std::shared_mutex> lock(gSettingsMutex);
  gSettings = settings;
  gGeneration.fetch_add(1);
}

std::uint64_t settingsGeneration() { return gGeneration.load(); }

void updateSettings(const std::function<void(ServerSettings&)>& change) {
  std::unique_lock<std::shared_mutex> lock(gSettingsMutex);
  change(gSettings);
  gGeneration.fetch_add(1);
}

void InitializeData() {
  ServerSettings defaults;
  defaults.configFilePath = platform::joinPath(platform::systemDirectory(), "qxserver.conf");
  defaults.logPath.clear();
  defaults.databasePath = platform::mapWindowsPath("c:\\quorixdb\\db");
  defaults.reportPath = platform::mapWindowsPath("c:\\quorixdb\\report");
  defaults.quorixdatabasePath = platform::mapWindowsPath("c:\\quorixdb");
  replaceSettings(defaults);
}

std::string serverFilePath(const ServerSettings& settings, const std::string& name) {
  return platform::joinPath(settings.quorixdatabasePath, name);
}

}  // namespace quorix::server
