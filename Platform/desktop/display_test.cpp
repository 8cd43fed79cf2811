#include "Platform/desktop/display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quorix::platform {
namespace {

// Sets the three variables for one case and puts the old values back.
class DisplayVariables {
 public:
  DisplayVariables() {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(kNames[i]);
      if (value != nullptr) saved_[i] = value;
    }
  }
  ~DisplayVariables() {
    for (int i = 0; i < 3; ++i) set(kNames[i], saved_[i]);
  }
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  static constexpr const char* kNames[3] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"};

 private:
  std::optional<std::string> saved_[3];
};

TEST(Display, TheSessionNamesTheDesktopOrNone) {
  const struct {
    const char* name;
    std::optional<std::string> qpa, wayland, x11;
    const char* expected;
  } cases[] = {
      {"nothing", std::nullopt, std::nullopt, std::nullopt, ""},
      {"x11", std::nullopt, std::nullopt, ":0", "xcb"},
      {"wayland first", std::nullopt, "wayland-0", ":0", "wayland"},
      {"offscreen chosen", "offscreen", std::nullopt, ":0", ""},
      {"minimal chosen", "minimal", "wayland-0", std::nullopt, ""},
      {"platform chosen", "xcb", std::nullopt, std::nullopt, "xcb"},
      {"empty variables", "", "", "", ""},
  };
  DisplayVariables keep;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayVariables::set("QT_QPA_PLATFORM", c.qpa);
    DisplayVariables::set("WAYLAND_DISPLAY", c.wayland);
    DisplayVariables::set("DISPLAY", c.x11);
    EXPECT_EQ(desktopPlatformName(), c.expected);
  }
}

}  // namespace
}  // namespace quorix::platform
