#include "Client/Quorix/walkthrough/lan_desktop.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/testing/eventually.h"

namespace quorix::client::walkthrough {

namespace {

using namespace std::chrono_literals;

// How often a wait asks again: the window list and the screen are read by
// programs of their own, so a wait polls calmly.
constexpr std::chrono::milliseconds kPoll{150};

// Display numbers are tried from here on.
constexpr int kFirstDisplay = 20;

// A panel along the bottom with the window list, the tray and a clock.
constexpr const char* kPanelConfig = R"(# The test desktop's panel.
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

std::vector<WindowId> parseIds(const std::string& text) {
  std::vector<WindowId> ids;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos) continue;
    ids.push_back(std::stoul(line));
  }
  return ids;
}

// The number after a label of xwininfo's report, -1 when the label is missing.
int infoValue(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return -1;
  try {
    return std::stoi(text.substr(at + label.size()));
  } catch (const std::exception&) {
    return -1;
  }
}

void endProgram(std::unique_ptr<lan::LanProcess>& program) {
  if (!program) return;
  program->sendSignal(SIGTERM);
  int status = 0;
  (void)program->waitForExit(5s, status);
  program.reset();  // killed when it still runs
}

}  // namespace

std::string LanDesktop::missingPrograms() {
  const char* path = std::getenv("PATH");
  std::string missing;
  for (const char* program : {"Xvfb", "openbox", "tint2", "xdotool", "xwininfo", "xprop", "import"}) {
    bool found = false;
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    std::error_code error;
    while (!found && std::getline(folders, folder, ':')) {
      found = !folder.empty() && std::filesystem::exists(folder + "/" + program, error);
    }
    if (!found) missing += (missing.empty() ? "" : ", ") + std::string(program);
  }
  return missing;
}

std::unique_ptr<LanDesktop> LanDesktop::start(lan::SimulatedLan& lan, const std::string& pc,
                                              const std::string& folder, std::string& why) {
  std::unique_ptr<LanDesktop> desktop(new LanDesktop());
  desktop->lan_ = &lan;
  desktop->pc_ = pc;
  desktop->folder_ = folder;
  std::error_code error;
  for (const char* sub : {"home", "config", "cache", "data", "xdg-run"}) {
    std::filesystem::create_directories(folder + "/" + sub, error);
  }
  // Programs refuse a run-time folder that others may read.
  std::filesystem::permissions(folder + "/xdg-run", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, error);
  std::ofstream(folder + "/tint2rc") << kPanelConfig;

  // A display number that no server holds: the server's lock file takes it,
  // and a server that finds the number taken ends at once.
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
  for (int number = kFirstDisplay; number < kFirstDisplay + 200 && !desktop->server_; ++number) {
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    if (std::filesystem::exists(lock, error) || std::filesystem::exists(socket, error)) continue;
    desktop->display_ = ":" + std::to_string(number);
    desktop->server_ = lan.start(
        pc, {"Xvfb", desktop->display_, "-screen", "0", size, "-dpi", "96", "-nolisten", "tcp", "-noreset"},
        desktop->environment(), folder);
    if (!desktop->server_) {
      why = "Xvfb did not start in " + pc;
      return nullptr;
    }
    const bool serves = quorix::testing::eventually(
        [&] { return !desktop->server_->running() || desktop->runX({"xdotool", "getdisplaygeometry"}) == 0; }, 30s,
        kPoll);
    if (!serves || !desktop->server_->running()) desktop->server_.reset();
  }
  if (!desktop->server_) {
    why = "Xvfb found no free display in " + pc;
    return nullptr;
  }

  desktop->windowManager_ = lan.start(pc, {"openbox"}, desktop->environment(), folder);
  const bool managed = desktop->windowManager_ && quorix::testing::eventually(
                                                      [&] {
                                                        std::string out;
                                                        return desktop->runX({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"},
                                                                             &out) == 0 &&
                                                               out.find("window id") != std::string::npos;
                                                      },
                                                      30s, kPoll);
  if (!managed) {
    why = "openbox did not manage the display of " + pc;
    return nullptr;
  }
  desktop->panel_ = lan.start(pc, {"tint2", "-c", folder + "/tint2rc"}, desktop->environment(), folder);
  if (!desktop->panel_ ||
      !quorix::testing::eventually([&] { return !desktop->windowsOfClass("^tint2$").empty(); }, 30s, kPoll)) {
    why = "tint2 showed no panel on the display of " + pc;
    return nullptr;
  }
  return desktop;
}

LanDesktop::~LanDesktop() {
  endProgram(panel_);
  endProgram(windowManager_);
  endProgram(server_);
}

std::vector<std::string> LanDesktop::environment() const {
  std::vector<std::string> entries = {"HOME=" + folder_ + "/home",
                                      "XDG_CONFIG_HOME=" + folder_ + "/config",
                                      "XDG_CACHE_HOME=" + folder_ + "/cache",
                                      "XDG_DATA_HOME=" + folder_ + "/data",
                                      "XDG_RUNTIME_DIR=" + folder_ + "/xdg-run",
                                      "QT_QPA_PLATFORM=xcb",
                                      // No session bus: the tray is the panel's, reached through X.
                                      "DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder_ + "/no-session-bus",
                                      "XAUTHORITY=" + folder_ + "/no-xauthority"};
  if (!display_.empty()) entries.push_back("DISPLAY=" + display_);
  return entries;
}

int LanDesktop::runX(const std::vector<std::string>& argv, std::string* output) const {
  std::vector<std::string> command = {"env", "DISPLAY=" + display_, "XAUTHORITY=" + folder_ + "/no-xauthority",
                                      "HOME=" + folder_ + "/home"};
  command.insert(command.end(), argv.begin(), argv.end());
  // From inside the PC, where the display's own socket is.
  return lan_->runIn(pc_, [&] { return lan::runCommand(command, output); });
}

std::vector<WindowId> LanDesktop::search(const std::vector<std::string>& criteria) const {
  std::vector<std::string> argv = {"xdotool", "search", "--onlyvisible"};
  argv.insert(argv.end(), criteria.begin(), criteria.end());
  std::string out;
  runX(argv, &out);  // no match ends it with status 1
  return parseIds(out);
}

std::vector<WindowId> LanDesktop::windowsNamed(const std::string& pattern) const {
  return search({"--name", pattern});
}

std::vector<WindowId> LanDesktop::windowsOfClass(const std::string& pattern) const {
  return search({"--class", pattern});
}

WindowBox LanDesktop::box(WindowId id) const {
  // xwininfo tells the place on the screen also of a window that the window
  // manager has put into a frame.
  std::string out;
  if (runX({"xwininfo", "-id", std::to_string(id)}, &out) != 0) return {id, {}};
  const int x = infoValue(out, "Absolute upper-left X:"), y = infoValue(out, "Absolute upper-left Y:");
  const int width = infoValue(out, "Width:"), height = infoValue(out, "Height:");
  if (width <= 0 || height <= 0) return {id, {}};
  return {id, QRect(x, y, width, height)};
}

WindowId LanDesktop::activeWindow() const {
  std::string out;
  if (runX({"xdotool", "getactivewindow"}, &out) != 0) return 0;
  const std::vector<WindowId> ids = parseIds(out);
  return ids.empty() ? 0 : ids.front();
}

std::vector<WindowId> LanDesktop::stacking() const {
  std::string out;
  std::vector<WindowId> ids;
  if (runX({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, &out) != 0) return ids;
  const std::size_t list = out.find('#');
  if (list == std::string::npos) return ids;
  std::istringstream in(out.substr(list + 1));
  std::string item;
  while (std::getline(in, item, ',')) {
    try {
      ids.push_back(std::stoul(item, nullptr, 16));
    } catch (const std::exception&) {
    }
  }
  return ids;
}

std::string LanDesktop::describeWindows(const std::string& classPattern) const {
  std::ostringstream text;
  for (WindowId id : windowsOfClass(classPattern)) {
    std::string name;
    runX({"xdotool", "getwindowname", std::to_string(id)}, &name);
    while (!name.empty() && name.back() == '\n') name.pop_back();
    const QRect r = box(id).rect;
    text << id << " \"" << name << "\" " << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y() << "\n";
  }
  return text.str();
}

WindowId LanDesktop::waitForWindow(const std::string& namePattern, std::chrono::seconds limit,
                                   const std::set<WindowId>& known) const {
  WindowId found = 0;
  quorix::testing::eventually(
      [&] {
        for (WindowId id : windowsNamed(namePattern)) {
          if (known.count(id) == 0) {
            found = id;
            return true;
          }
        }
        return false;
      },
      limit, kPoll);
  return found;
}

WindowId LanDesktop::waitForPopup(const std::string& classPattern, const std::set<WindowId>& known,
                                  std::chrono::seconds limit) const {
  WindowId found = 0;
  quorix::testing::eventually(
      [&] {
        for (WindowId id : windowsOfClass(classPattern)) {
          if (known.count(id) != 0) continue;
          const QRect r = box(id).rect;
          if (r.width() >= 60 && r.height() >= 60) {
            found = id;
            return true;
          }
        }
        return false;
      },
      limit, kPoll);
  return found;
}

WindowId LanDesktop::waitForTrayIcon(const std::string& classPattern, std::chrono::seconds limit) const {
  WindowId found = 0;
  quorix::testing::eventually(
      [&] {
        for (WindowId id : windowsOfClass(classPattern)) {
          const QRect r = box(id).rect;
          if (!r.isEmpty() && r.width() <= 40 && r.height() <= 40 && r.top() >= kHeight - kPanelHeight) {
            found = id;
            return true;
          }
        }
        return false;
      },
      limit, kPoll);
  return found;
}

bool LanDesktop::waitUntilGone(WindowId id, std::chrono::seconds limit) const {
  return quorix::testing::eventually(
      [&] {
        std::string out;
        // A window that is destroyed or no longer viewable is gone for a person.
        if (runX({"xwininfo", "-id", std::to_string(id)}, &out) != 0) return true;
        return out.find("IsViewable") == std::string::npos;
      },
      limit, kPoll);
}

bool LanDesktop::waitUntilActive(WindowId id, std::chrono::seconds limit) const {
  return quorix::testing::eventually([&] { return activeWindow() == id; }, limit, kPoll);
}

QImage LanDesktop::look(const std::string& savePath) const {
  const std::string path = savePath.empty() ? folder_ + "/look.png" : savePath;
  if (runX({"import", "-window", "root", path}) != 0) return {};
  return QImage(QString::fromStdString(path));
}

bool LanDesktop::waitToSee(const std::function<bool(const QImage&)>& condition, std::chrono::seconds limit,
                           QImage* last) const {
  QImage picture;
  const bool seen = quorix::testing::eventually(
      [&] {
        picture = look();
        return !picture.isNull() && condition(picture);
      },
      limit, kPoll);
  if (last != nullptr) *last = picture;
  return seen;
}

void LanDesktop::click(QPoint at, int button) const {
  runX({"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", std::to_string(button)});
}

void LanDesktop::doubleClick(QPoint at) const {
  runX({"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "--repeat", "2", "--delay",
        "80", "1"});
}

void LanDesktop::keys(const std::vector<std::string>& names) const {
  std::vector<std::string> argv = {"xdotool", "key", "--delay", "60"};
  argv.insert(argv.end(), names.begin(), names.end());
  runX(argv);
}

void LanDesktop::type(const std::string& text) const { runX({"xdotool", "type", "--delay", "40", "--", text}); }

}  // namespace quorix::client::walkthrough
