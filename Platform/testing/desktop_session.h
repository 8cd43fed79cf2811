// A desktop as a person sits at it: a private display (private_display.h)
// with its window manager and a panel holding the window list, the tray and
// a clock, on this machine or at a PC of the simulated LAN, with a home and
// XDG folders of its own. The test's hands are real input events sent
// through the X test extension (xdotool); its eyes are the window list and
// pictures of the whole screen (ImageMagick's import), read with Qt's
// images.
//
// Every wait is bounded: a window asked for by name, a window that goes, the
// window that has the focus, and what a picture of the screen shows.
// Destroying the desktop ends the panel, the window manager and the display,
// which removes its lock file and socket.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/testing/private_display.h"

namespace quorix::testing {

using WindowId = unsigned long;

struct WindowBox {
  WindowId id = 0;
  QRect rect;  // in screen coordinates
};

class DesktopSession {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;
  // The panel's height at the bottom of the screen.
  static constexpr int kPanelHeight = platform::PrivateDisplay::kPanelHeight;

  // The programs a desktop needs that are not installed, by path (empty
  // when all are there).
  static std::string missingPrograms();

  // Starts the desktop at the PC (its place, which outlives the desktop),
  // keeping its files under the folder. Null, with why, when a part of it
  // does not come up in time.
  static std::unique_ptr<DesktopSession> start(const ProgramPlace& pc, const std::string& folder, std::string& why);
  // Starts the desktop on this machine, its files in a temporary folder.
  static std::unique_ptr<DesktopSession> start(std::string& why);
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // "NAME=value" entries for a program of this desktop: its display, home,
  // XDG folders, the X platform of Qt and no session bus.
  std::vector<std::string> environment() const { return display_->environment(); }
  platform::PrivateDisplay& display() const { return *display_; }
  const std::string& pc() const { return display_->pc(); }

  // The windows shown now whose name (or, for the second, class) matches
  // the regular expression, in the order the X server lists them.
  std::vector<WindowId> windowsNamed(const std::string& pattern) const;
  std::vector<WindowId> windowsOfClass(const std::string& pattern) const;
  // Where a window is; an empty rectangle when it is gone.
  WindowBox box(WindowId id) const;
  WindowId activeWindow() const;
  // The managed windows from the bottom of the stack to its top.
  std::vector<WindowId> stacking() const;
  // A line per shown window of the class: id, name and place (for messages).
  std::string describeWindows(const std::string& classPattern) const;

  // A window shown with a matching name that is not one of the known ones;
  // 0 when none comes within the limit.
  WindowId waitForWindow(const std::string& namePattern, std::chrono::seconds limit,
                         const std::set<WindowId>& known = {}) const;
  // A popup (a menu) of the class that is not one of the known windows and
  // is at least 60 pixels each way (tips are smaller); 0 when none comes.
  WindowId waitForPopup(const std::string& classPattern, const std::set<WindowId>& known,
                        std::chrono::seconds limit) const;
  // The tray icon of the class shown in the panel; 0 when none comes.
  WindowId waitForTrayIcon(const std::string& classPattern, std::chrono::seconds limit) const;
  bool waitUntilGone(WindowId id, std::chrono::seconds limit) const;
  bool waitUntilActive(WindowId id, std::chrono::seconds limit) const;

  // A picture of the whole screen, also saved at the path when one is given
  // (a null image when it cannot be taken).
  QImage look(const std::string& savePath = {}) const;
  // Looks at the screen until the picture shows what the condition wants;
  // the last picture in *last.
  bool waitToSee(const std::function<bool(const QImage&)>& condition, std::chrono::seconds limit,
                 QImage* last = nullptr) const;

  // Input events, as a person gives them.
  void click(QPoint at, int button = 1) const;
  void rightClick(QPoint at) const { click(at, 3); }
  void doubleClick(QPoint at) const;
  // Key names as xdotool knows them ("Return", "ctrl+a", "Down").
  void keys(const std::vector<std::string>& names) const;
  void type(const std::string& text) const;

 private:
  explicit DesktopSession(std::unique_ptr<platform::PrivateDisplay> display) : display_(std::move(display)) {}
  static std::unique_ptr<DesktopSession> start(const platform::PrivateDisplay::Options& options, std::string& why);
  // Runs an X client of this desktop where its display runs (argv[0] looked
  // up in PATH); its exit status, standard output and error in *output.
  int runX(const std::vector<std::string>& argv, std::string* output = nullptr) const {
    return display_->run(argv, output);
  }
  std::vector<WindowId> search(const std::vector<std::string>& criteria) const;

  std::unique_ptr<platform::PrivateDisplay> display_;
};

}  // namespace quorix::testing
