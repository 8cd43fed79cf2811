#include "Platform/desktop/display.h"

#include <cstdlib>
#include <string_view>

namespace quorix::platform {

namespace {

std::string_view variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

bool isRealDisplayPlatform(std::string_view name) {
  return !name.empty() && name.find("offscreen") == std::string_view::npos &&
         name.find("minimal") == std::string_view::npos && name.find("vnc") == std::string_view::npos;
}

}  // namespace

std::string desktopPlatformName() {
  const std::string_view chosen = variable("QT_QPA_PLATFORM");
  if (!chosen.empty()) return isRealDisplayPlatform(chosen) ? std::string(chosen) : std::string();
  if (!variable("WAYLAND_DISPLAY").empty()) return "wayland";
  if (!variable("DISPLAY").empty()) return "xcb";
  return {};
}

}  // namespace quorix::platform
