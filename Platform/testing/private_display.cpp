#include "Platform/testing/private_display.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Platform/processes/process.h"
#include "Platform/testing/eventually.h"

namespace quorix::platform {

namespace {

using namespace std::chrono_literals;

constexpr const char* kXServer = "/usr/bin/Xvfb";
constexpr const char* kWindowManager = "/usr/bin/openbox";
constexpr const char* kPanel = "/usr/bin/tint2";
constexpr const char* kInput = "/usr/bin/xdotool";
constexpr std::chrono::seconds kInputLimit{10};
// An X client run for the test (xdotool, xwininfo, xprop, import) ends
// within this or is ended.
constexpr std::chrono::seconds kClientLimit{30};

// A panel along the bottom with the tray alone.
constexpr const char* kTrayPanelConfig = R"(# The test display's panel.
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

// A panel along the bottom with the window list, the tray and a clock.
constexpr const char* kDesktopPanelConfig = R"(# The test desktop's panel.
panel_items = TSC
panel_size = 100% 30
panel_margin = 0 0
panel_padding = 4 2 4
panel_background_id = 1
panel_position = bottom center horizontal
panel_layer = top
panel_dock = 0
wm_menu = 0
strut_policy = follow_size
# Background 1: the panel.
rounded = 0
border_width = 0
background_color = #2E3440 100
border_color = #000000 0
# Background 2: the window buttons.
rounded = 2
border_width = 1
background_color = #4C566A 100
border_color = #D8DEE9 40
taskbar_mode = single_desktop
taskbar_name = 0
task_text = 1
task_icon = 0
task_centered = 1
task_maximum_size = 160 26
task_padding = 6 2 4
task_font_color = #ECEFF4 100
task_background_id = 2
task_active_background_id = 2
systray_padding = 4 2 4
systray_background_id = 0
systray_icon_size = 22
time1_format = %H:%M
clock_font_color = #ECEFF4 100
clock_padding = 6 0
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

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// One program of the display: a child of this process, or a program
// started at the display's place.
class PrivateDisplay::Program {
 public:
  ChildProcess local;
  std::unique_ptr<testing::PlacedProgram> inPc;
  std::string outputFile;  // the local program's standard output

  std::string output() const { return inPc ? inPc->standardOutput() : fileText(outputFile); }
  bool running() { return inPc ? inPc->running() : local.running(); }
  // SIGTERM and a bounded wait, then SIGKILL.
  void end() {
    if (inPc) {
      inPc->end(kEndLimit);
      inPc.reset();
      return;
    }
    if (!local.running()) return;
    local.signal(SIGTERM);
    if (local.wait(kEndLimit).code != ProcessCode::Ok) local.kill();
  }
};

PrivateDisplay::PrivateDisplay(const Options& options)
    : options_(options), pc_(options.place != nullptr ? options.place->name() : std::string()) {
  if (options_.folder.empty()) {
    ownFolder_.emplace("qxdisplay");
    folder_ = ownFolder_->path();
  } else {
    folder_ = options_.folder;
  }
}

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
  std::unique_ptr<PrivateDisplay> display(new PrivateDisplay(options));
  if (display->folder().empty()) {
    why = "no temporary folder";
    return nullptr;
  }
  std::error_code error;
  for (const char* sub : {"home", "config", "cache", "data", "xdg-run"}) {
    std::filesystem::create_directories(display->folder_ + "/" + sub, error);
  }
  // Programs refuse a run-time folder that others may read.
  std::filesystem::permissions(display->folder_ + "/xdg-run", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, error);
  if (!display->startServer(why)) return nullptr;
  if (options.windowManager && !display->startWindowManager(why)) return nullptr;
  if (options.windowManager && options.panel && !display->startPanel(why)) return nullptr;
  return display;
}

std::vector<std::string> PrivateDisplay::environment() const {
  std::vector<std::string> entries = {"HOME=" + folder_ + "/home",
                                      "XDG_CONFIG_HOME=" + folder_ + "/config",
                                      "XDG_CACHE_HOME=" + folder_ + "/cache",
                                      "XDG_DATA_HOME=" + folder_ + "/data",
                                      "XDG_RUNTIME_DIR=" + folder_ + "/xdg-run",
                                      "QT_QPA_PLATFORM=xcb",
                                      // No session bus: the tray is the panel's, reached through X.
                                      "DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder_ + "/no-session-bus",
                                      "XAUTHORITY=" + folder_ + "/no-xauthority"};
  if (!name_.empty()) entries.push_back("DISPLAY=" + name_);
  return entries;
}

std::unique_ptr<PrivateDisplay::Program> PrivateDisplay::startProgram(const std::vector<std::string>& argv,
                                                                      const std::string& logName) {
  auto program = std::make_unique<Program>();
  std::vector<std::string> environment = this->environment();
  if (options_.place != nullptr) {
    program->inPc = options_.place->start(argv, environment, folder_);
    if (!program->inPc) return nullptr;
    return program;
  }
  StartOptions start;
  program->outputFile = folder_ + "/" + logName + ".out";
  start.outputFile = program->outputFile;
  start.errorFile = folder_ + "/" + logName + ".log";
  start.workingFolder = folder_;
  start.replaceEnvironment = true;
  environment.push_back("PATH=/usr/bin:/bin");
  start.environment = std::move(environment);
  if (!program->local.start(argv, start).ok()) return nullptr;
  return program;
}

bool PrivateDisplay::startServer(std::string& why) {
  const std::string screen = std::to_string(options_.width) + "x" + std::to_string(options_.height) + "x24";
  // The server writes the number it took, and a newline, once it serves.
  server_ = startProgram({kXServer, "-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", screen,
                          "-dpi", "96"},
                         "server");
  if (!server_) {
    why = "Xvfb did not start";
    return false;
  }
  const bool serves = testing::eventually(
      [&] {
        const std::string text = server_->output();
        if (text.find('\n') == std::string::npos) return false;
        name_ = ":" + text.substr(0, text.find('\n'));
        return true;
      },
      kStartLimit, kPoll);
  if (!serves) {
    why = "Xvfb named no display in time";
    return false;
  }
  connection_ = connect();
  if (xcb_connection_has_error(connection_) != 0) {
    xcb_disconnect(connection_);
    connection_ = nullptr;
    why = "no connection to " + name_;
    return false;
  }
  return true;
}

bool PrivateDisplay::startPanel(std::string& why) {
  const std::string config = folder_ + "/tint2rc";
  std::ofstream(config) << (options_.windowList ? kDesktopPanelConfig : kTrayPanelConfig);
  panel_ = startProgram({kPanel, "-c", config}, "panel");
  if (!panel_) {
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

int PrivateDisplay::run(const std::vector<std::string>& argv, std::string* output) const {
  static std::atomic<unsigned> runs{0};
  const std::string base = folder_ + "/run-" + std::to_string(++runs);
  StartOptions start;
  start.outputFile = base + ".out";
  start.errorFile = base + ".err";
  start.replaceEnvironment = true;
  start.environment = environment();
  start.environment.push_back("PATH=/usr/bin:/bin");
  start.searchPath = true;
  const auto runHere = [&] {
    ChildProcess child;
    if (!child.start(argv, start).ok()) return -1;
    int status = -1;
    if (child.wait(kClientLimit, &status).code != ProcessCode::Ok) {
      child.kill();
      return -1;
    }
    return status;
  };
  // A child started on a thread in the PC's network namespace is in it too.
  int status = -1;
  runWhereItRuns([&] { status = runHere(); });
  if (output != nullptr) *output = fileText(start.outputFile) + fileText(start.errorFile);
  std::error_code ignored;
  std::filesystem::remove(start.outputFile, ignored);
  std::filesystem::remove(start.errorFile, ignored);
  return status;
}

bool PrivateDisplay::input(const std::vector<std::string>& xdotoolArguments) {
  std::vector<std::string> argv{kInput};
  argv.insert(argv.end(), xdotoolArguments.begin(), xdotoolArguments.end());
  StartOptions inputOptions;
  inputOptions.discardOutput = true;
  inputOptions.errorFile = folder_ + "/input.log";
  inputOptions.replaceEnvironment = true;
  inputOptions.environment = {"DISPLAY=" + name_, "PATH=/usr/bin:/bin"};
  const auto give = [&] {
    ChildProcess xdotool;
    if (!xdotool.start(argv, inputOptions).ok()) return false;
    int status = -1;
    if (xdotool.wait(kInputLimit, &status).code != ProcessCode::Ok) {
      xdotool.kill();
      return false;
    }
    return status == 0;
  };
  bool given = false;
  runWhereItRuns([&] { given = give(); });
  return given;
}

bool PrivateDisplay::startWindowManager(std::string& why) {
  windowManager_ = startProgram({kWindowManager, "--sm-disable"}, "window-manager");
  if (!windowManager_) {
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
  if (panel_) panel_->end();
  if (windowManager_) windowManager_->end();
  if (connection_ != nullptr) xcb_disconnect(connection_);
  if (server_) server_->end();
}

xcb_connection_t* PrivateDisplay::connect() const {
  xcb_connection_t* connection = nullptr;
  runWhereItRuns([&] { connection = xcb_connect(name_.c_str(), nullptr); });
  return connection;
}

void PrivateDisplay::runWhereItRuns(const std::function<void()>& fn) const {
  if (options_.place != nullptr) {
    options_.place->runThere(fn);
  } else {
    fn();
  }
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
