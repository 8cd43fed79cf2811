#include "Platform/testing/desktop_session.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "Platform/processes/process.h"
#include "Platform/testing/eventually.h"

namespace quorix::testing {

namespace {

using namespace std::chrono_literals;

// How often a wait asks again: the window list and the screen are read by
// programs of their own, so a wait polls calmly.
constexpr std::chrono::milliseconds kPoll{150};

// What reads the screen besides xdotool.
constexpr const char* kReaders[] = {"/usr/bin/xwininfo", "/usr/bin/xprop", "/usr/bin/import"};

// A person's desktop: a screen of 1024 x 768 with a window manager and a
// panel that lists the windows.
platform::PrivateDisplay::Options desktopOptions() {
  platform::PrivateDisplay::Options desktop;
  desktop.width = DesktopSession::kWidth;
  desktop.height = DesktopSession::kHeight;
  desktop.windowManager = true;
  desktop.panel = true;
  desktop.windowList = true;
  return desktop;
}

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

}  // namespace

std::string DesktopSession::missingPrograms() {
  std::string missing = platform::PrivateDisplay::missingPrograms(desktopOptions());
  for (const char* program : kReaders) {
    if (!platform::isExecutable(program)) missing += (missing.empty() ? "" : ", ") + std::string(program);
  }
  return missing;
}

std::unique_ptr<DesktopSession> DesktopSession::start(const platform::PrivateDisplay::Options& options,
                                                      std::string& why) {
  if (const std::string missing = missingPrograms(); !missing.empty()) {
    why = "not installed: " + missing;
    return nullptr;
  }
  std::unique_ptr<platform::PrivateDisplay> display = platform::PrivateDisplay::start(options, why);
  if (!display) return nullptr;
  return std::unique_ptr<DesktopSession>(new DesktopSession(std::move(display)));
}

std::unique_ptr<DesktopSession> DesktopSession::start(const ProgramPlace& pc, const std::string& folder,
                                                      std::string& why) {
  platform::PrivateDisplay::Options inPc = desktopOptions();
  inPc.place = &pc;
  inPc.folder = folder;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return start(inPc, why);
}

std::unique_ptr<DesktopSession> DesktopSession::start(std::string& why) { return start(desktopOptions(), why); }

DesktopSession::~DesktopSession() = default;

std::vector<WindowId> DesktopSession::search(const std::vector<std::string>& criteria) const {
  std::vector<std::string> argv = {"xdotool", "search", "--onlyvisible"};
  argv.insert(argv.end(), criteria.begin(), criteria.end());
  std::string out;
  runX(argv, &out);  // no match ends it with status 1
  return parseIds(out);
}

std::vector<WindowId> DesktopSession::windowsNamed(const std::string& pattern) const {
  return search({"--name", pattern});
}

std::vector<WindowId> DesktopSession::windowsOfClass(const std::string& pattern) const {
  return search({"--class", pattern});
}

WindowBox DesktopSession::box(WindowId id) const {
  // xwininfo tells the place on the screen also of a window that the window
  // manager has put into a frame.
  std::string out;
  if (runX({"xwininfo", "-id", std::to_string(id)}, &out) != 0) return {id, {}};
  const int x = infoValue(out, "Absolute upper-left X:"), y = infoValue(out, "Absolute upper-left Y:");
  const int width = infoValue(out, "Width:"), height = infoValue(out, "Height:");
  if (width <= 0 || height <= 0) return {id, {}};
  return {id, QRect(x, y, width, height)};
}

WindowId DesktopSession::activeWindow() const {
  std::string out;
  if (runX({"xdotool", "getactivewindow"}, &out) != 0) return 0;
  const std::vector<WindowId> ids = parseIds(out);
  return ids.empty() ? 0 : ids.front();
}

std::vector<WindowId> DesktopSession::stacking() const {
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

std::string DesktopSession::describeWindows(const std::string& classPattern) const {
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

WindowId DesktopSession::waitForWindow(const std::string& namePattern, std::chrono::seconds limit,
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

WindowId DesktopSession::waitForPopup(const std::string& classPattern, const std::set<WindowId>& known,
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

WindowId DesktopSession::waitForTrayIcon(const std::string& classPattern, std::chrono::seconds limit) const {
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

bool DesktopSession::waitUntilGone(WindowId id, std::chrono::seconds limit) const {
  return quorix::testing::eventually(
      [&] {
        std::string out;
        // A window that is destroyed or no longer viewable is gone for a person.
        if (runX({"xwininfo", "-id", std::to_string(id)}, &out) != 0) return true;
        return out.find("IsViewable") == std::string::npos;
      },
      limit, kPoll);
}

bool DesktopSession::waitUntilActive(WindowId id, std::chrono::seconds limit) const {
  return quorix::testing::eventually([&] { return activeWindow() == id; }, limit, kPoll);
}

QImage DesktopSession::look(const std::string& savePath) const {
  const std::string path = savePath.empty() ? display_->folder() + "/look.png" : savePath;
  if (runX({"import", "-window", "root", path}) != 0) return {};
  return QImage(QString::fromStdString(path));
}

bool DesktopSession::waitToSee(const std::function<bool(const QImage&)>& condition, std::chrono::seconds limit,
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

void DesktopSession::click(QPoint at, int button) const {
  runX({"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", std::to_string(button)});
}

void DesktopSession::doubleClick(QPoint at) const {
  runX({"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "--repeat", "2", "--delay",
        "80", "1"});
}

void DesktopSession::keys(const std::vector<std::string>& names) const {
  std::vector<std::string> argv = {"xdotool", "key", "--delay", "60"};
  argv.insert(argv.end(), names.begin(), names.end());
  runX(argv);
}

void DesktopSession::type(const std::string& text) const { runX({"xdotool", "type", "--delay", "40", "--", text}); }

}  // namespace quorix::testing
