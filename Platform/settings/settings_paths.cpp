#include "settings_paths.h"

#include <cstdlib>

namespace quorix::settings {

std::string userSettingsPath(const std::string& program) {
  std::string root;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
    root = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    root = std::string(home) + "/.config";
  } else {
    return {};
  }
  return root + "/quorix/" + program + ".settings";
}

std::string machineSettingsPath(const std::string& systemDirectory) {
  return systemDirectory + "/machine.settings";
}

}  // namespace quorix::settings
