#include "Platform/testing/private_display.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Platform/testing/eventually.h"

namespace quorix::platform {

namespace {

using namespace std::chrono_literals;

constexpr const char* kXServer = "/usr/bin/Xvfb";
constexpr const char* kWindowManager = "/usr/bin/openbox";
constexpr const char* kPanel = "/usr/bin/tint2";
constexpr const char* kInput = "/usr/bin/xdotool";
constexpr std::chrono::seconds kInputLimit{10};

// A panel along the bottom with the tray alone.
constexpr const char* kPanelConfig = R"(# The test display's panel.
panel_items = S
panel_size = 100% 30
panel_margin = 0 0
panel_padding = 4 2 4
panel_background_id = 1
panel_position = bottom center horizontal
panel_layer = top
panel_dock = 0
wm_menu = 0
strut_policy = follow_size
rounded = 0
border_width = 0
background_color = #2E3440 100
border_color = #000000 0
systray_padding = 4 2 4
systray_background_id = 0
systray_icon_size = 22
)";
constexpr std::chrono::seconds kStartLimit{30};
constexpr std::chrono::seconds kEndLimit{10};
constexpr std::chrono::milliseconds kPoll{20};

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The 32-bit values of a property of the given type (empty when the window
// has none of that type).
std::vector<std::uint32_t> propertyValues(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type) {
  const Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr));
  if (reply == nullptr || reply->format != 32 || reply->type != type) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  return std::vector<std::uint32_t>(values, values + (count > 0 ? count : 0));
}

void endProgram(ChildProcess& program) {
  if (!program.running()) return;
  program.signal(SIGTERM);
  if (program.wait(kEndLimit).code != ProcessCode::Ok) program.kill();
}

}  // namespace

PrivateDisplay* PrivateDisplay::forThisProgram(const Options& options, std::string& why) {
  static std::string failure;
  static const std::unique_ptr<PrivateDisplay> display = [&options] {
    if (const std::string missing = missingPrograms(options); !missing.empty()) {
      failure = "not installed: " + missing;
      return std::unique_ptr<PrivateDisplay>();
    }
    std::unique_ptr<PrivateDisplay> started = start(options, failure);
    if (started != nullptr) {
      ::setenv("QT_QPA_PLATFORM", "xcb", 1);
      ::setenv("DISPLAY", started->name().c_str(), 1);
      ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + started->folder() + "/no-session-bus").c_str(), 1);
    }
    return started;
  }();
  why = failure;
  return display.get();
}

std::string PrivateDisplay::missingPrograms(const Options& options) {
  std::string missing;
  if (!isExecutable(kXServer)) missing = kXServer;
  if (options.windowManager && !isExecutable(kWindowManager)) {
    missing += (missing.empty() ? "" : ", ") + std::string(kWindowManager);
  }
  if (options.panel) {
    for (const char* program : {kPanel, kInput}) {
      if (!isExecutable(program)) missing += (missing.empty() ? "" : ", ") + std::string(program);
    }
  }
  return missing;
}

std::unique_ptr<PrivateDisplay> PrivateDisplay::start(const Options& options, std::string& why) {
  if (const std::string missing = missingPrograms(options); !missing.empty()) {
    why = "not installed: " + missing;
    return nullptr;
  }
  std::unique_ptr<PrivateDisplay> display(new PrivateDisplay());
  if (display->folder().empty()) {
    why = "no temporary folder";
    return nullptr;
  }
  const std::string numberFile = display->folder_ / "display";
  StartOptions serverOptions;
  serverOptions.outputFile = numberFile;
  serverOptions.errorFile = display->folder_ / "server.log";
  const std::string screen =
      std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
  // The server writes the number it took, and a newline, once it serves.
  if (!display->server_
           .start({kXServer, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", screen, "-dpi", "96"},
                  serverOptions)
           .ok()) {
    why = "Xvfb did not start";
    return nullptr;
  }
  const bool serves = testing::eventually(
      [&] {
        std::ifstream in(numberFile);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find('\n') == std::string::npos) return false;
        display->name_ = ":" + text.substr(0, text.find('\n'));
        return true;
      },
      kStartLimit, kPoll);
  if (!serves) {
    why = "Xvfb named no display in time";
    return nullptr;
  }
  display->connection_ = xcb_connect(display->name_.c_str(), nullptr);
  if (xcb_connection_has_error(display->connection_) != 0) {
    xcb_disconnect(display->connection_);
    display->connection_ = nullptr;
    why = "no connection to " + display->name_;
    return nullptr;
  }
  if (options.windowManager && !display->startWindowManager(why)) return nullptr;
  if (options.windowManager && options.panel && !display->startPanel(why)) return nullptr;
  return display;
}

bool PrivateDisplay::startPanel(std::string& why) {
  const std::string config = folder_ / "tint2rc";
  std::ofstream(config) << kPanelConfig;
  StartOptions panelOptions;
  panelOptions.discardOutput = true;
  panelOptions.errorFile = folder_ / "panel.log";
  panelOptions.replaceEnvironment = true;
  const std::string home = folder_ / "home";
  panelOptions.environment = {"DISPLAY=" + name_, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                              "XDG_CACHE_HOME=" + home + "/cache", "PATH=/usr/bin:/bin"};
  if (!panel_.start({kPanel, "-c", config}, panelOptions).ok()) {
    why = "tint2 did not start";
    return false;
  }
  // The tray is there once a window owns the display's tray selection.
  const xcb_atom_t tray = atom("_NET_SYSTEM_TRAY_S0");
  const bool serves = testing::eventually(
      [&] {
        const Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, tray), nullptr));
        return owner != nullptr && owner->owner != XCB_NONE;
      },
      kStartLimit, kPoll);
  if (!serves) why = "tint2 took no tray on " + name_;
  return serves;
}

bool PrivateDisplay::input(const std::vector<std::string>& xdotoolArguments) {
  std::vector<std::string> argv{kInput};
  argv.insert(argv.end(), xdotoolArguments.begin(), xdotoolArguments.end());
  StartOptions inputOptions;
  inputOptions.discardOutput = true;
  inputOptions.errorFile = folder_ / "input.log";
  inputOptions.replaceEnvironment = true;
  inputOptions.environment = {"DISPLAY=" + name_, "PATH=/usr/bin:/bin"};
  ChildProcess xdotool;
  if (!xdotool.start(argv, inputOptions).ok()) return false;
  int status = -1;
  if (xdotool.wait(kInputLimit, &status).code != ProcessCode::Ok) {
    xdotool.kill();
    return false;
  }
  return status == 0;
}

bool PrivateDisplay::startWindowManager(std::string& why) {
  const std::string home = folder_ / "home";
  std::error_code error;
  std::filesystem::create_directories(home, error);
  StartOptions wmOptions;
  wmOptions.discardOutput = true;
  wmOptions.errorFile = folder_ / "window-manager.log";
  wmOptions.replaceEnvironment = true;
  wmOptions.environment = {"DISPLAY=" + name_, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                           "XDG_CACHE_HOME=" + home + "/cache", "PATH=/usr/bin:/bin"};
  if (!windowManager_.start({kWindowManager, "--sm-disable"}, wmOptions).ok()) {
    why = "openbox did not start";
    return false;
  }
  // A window manager that has taken the display names its check window on
  // the root window, and the check window names itself.
  const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
  const bool managing = testing::eventually(
      [&] {
        const std::vector<std::uint32_t> onRoot = propertyValues(connection_, root(), check, XCB_ATOM_WINDOW);
        if (onRoot.size() != 1) return false;
        return propertyValues(connection_, onRoot[0], check, XCB_ATOM_WINDOW) == onRoot;
      },
      kStartLimit, kPoll);
  if (!managing) {
    why = "openbox did not take " + name_;
    return false;
  }
  // It names its check window before it handles the windows shown: a
  // window shown in between is never managed. It is ready once a probe
  // window shown is managed; a probe shown too early is shown again.
  const xcb_window_t probe = newWindow();
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  bool ready = false;
  while (!ready && std::chrono::steady_clock::now() < deadline) {
    xcb_map_window(connection_, probe);
    xcb_flush(connection_);
    ready = testing::eventually(
        [&] {
          const std::vector<xcb_window_t> managed = managedWindows();
          return std::find(managed.begin(), managed.end(), probe) != managed.end();
        },
        1s, kPoll);
    if (!ready) {
      xcb_unmap_window(connection_, probe);
      xcb_flush(connection_);
    }
  }
  xcb_destroy_window(connection_, probe);
  const bool probeGone = ready && testing::eventually(
                                      [&] {
                                        const std::vector<xcb_window_t> managed = managedWindows();
                                        return std::find(managed.begin(), managed.end(), probe) == managed.end();
                                      },
                                      kStartLimit, kPoll);
  if (!probeGone) why = "openbox managed no window shown on " + name_;
  return probeGone;
}

PrivateDisplay::~PrivateDisplay() {
  endProgram(panel_);
  endProgram(windowManager_);
  if (connection_ != nullptr) xcb_disconnect(connection_);
  endProgram(server_);
}

xcb_window_t PrivateDisplay::root() const { return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root; }

xcb_window_t PrivateDisplay::newWindow() {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  const xcb_window_t window = xcb_generate_id(connection_);
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 80, 60, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_flush(connection_);
  return window;
}

xcb_atom_t PrivateDisplay::atom(const char* name) const {
  const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::vector<std::string> PrivateDisplay::atomNames(xcb_window_t window, const char* property) const {
  std::vector<std::string> names;
  for (const std::uint32_t value : propertyValues(connection_, window, atom(property), XCB_ATOM_ATOM)) {
    const Reply<xcb_get_atom_name_reply_t> name(
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, value), nullptr));
    if (name == nullptr) continue;
    names.emplace_back(xcb_get_atom_name_name(name.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())));
  }
  return names;
}

bool PrivateDisplay::placeOnScreen(xcb_window_t window, int& x, int& y, int& width, int& height) const {
  const Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
  if (geometry == nullptr) return false;
  const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
      connection_, xcb_translate_coordinates(connection_, window, root(), 0, 0), nullptr));
  if (origin == nullptr) return false;
  x = origin->dst_x;
  y = origin->dst_y;
  width = geometry->width;
  height = geometry->height;
  return true;
}

std::vector<xcb_window_t> PrivateDisplay::managedWindows() const {
  return propertyValues(connection_, root(), atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
}

}  // namespace quorix::platform
