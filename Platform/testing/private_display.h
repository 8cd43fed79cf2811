// A private X display for tests: an X server in memory (Xvfb) on a display
// number the server picks itself, optionally managed by a window manager
// (openbox) with a panel along the bottom that holds a tray (tint2), and a
// connection of the test's own to read what the X server holds: a window's
// properties and the windows the window manager manages. Real input events
// reach the display through the X test extension (xdotool).
//
// It runs on this machine, or inside a PC of the simulated LAN: there the
// X server, the window manager, the panel and every X client run through
// run() are started in the PC's network namespace under its host name, as
// a desktop at that PC. The test's connections to it are made at the PC
// too: xcb tries the display's abstract socket first, which belongs to the
// network it is made in, and another X server on this machine's network may
// hold the same display number (one whose lock file is in a /tmp of its
// own).
//
// Destroying it ends the panel, the window manager and then the server,
// each with SIGTERM and a bounded wait, so that the server takes its lock
// file and socket away.
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/testing/program_place.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::platform {

class PrivateDisplay {
 public:
  struct Options {
    int width = 320;
    int height = 240;
    // Started and waited for until it has taken the display.
    bool windowManager = false;
    // A panel with a tray along the bottom (with the window manager only);
    // started and waited for until its tray has taken the display's.
    bool panel = false;
    // The panel also lists the windows shown, with a clock, as a person's
    // desktop does.
    bool windowList = false;
    // The PC of the simulated LAN the desktop belongs to (its place, which
    // outlives the display); on this machine when null.
    const testing::ProgramPlace* place = nullptr;
    // The folder for the programs' homes, settings and logs; a temporary
    // folder of the display's own when empty.
    std::string folder{};
  };
  // The panel's height at the bottom of the screen.
  static constexpr int kPanelHeight = 30;

  // The programs the options need that are not installed, by path (empty
  // when all are there).
  static std::string missingPrograms(const Options& options);

  // The display, ready for clients (and managed when asked). Null, with
  // why, when a program is missing or does not come up in time.
  static std::unique_ptr<PrivateDisplay> start(const Options& options, std::string& why);
  // The display this test program's windows run on: started with the
  // options at the first call (later calls get the same one), before the
  // program makes its application, and made the display its toolkit uses
  // (DISPLAY, the X platform, and no session bus, so the desktop holds
  // nothing but the X server and what the options start). It lives as long
  // as the program. Null, with why, when it cannot start.
  static PrivateDisplay* forThisProgram(const Options& options, std::string& why);
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }
  // A folder of its own for the programs of this display (their home).
  const std::string& folder() const { return folder_; }
  // The PC it belongs to; empty on this machine.
  const std::string& pc() const { return pc_; }
  int width() const { return options_.width; }
  int height() const { return options_.height; }
  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t root() const;
  // A further connection to the display, made where it runs; the caller
  // ends it with xcb_disconnect (it has an error when none was made).
  xcb_connection_t* connect() const;

  // "NAME=value" entries for a program of this display: its display, home,
  // XDG folders, the X platform of Qt and no session bus.
  std::vector<std::string> environment() const;
  // Runs an X client of this display (argv[0] looked up in PATH) where the
  // display runs, and waits for it: its exit status (-1 when it could not
  // start), its standard output and error in *output.
  int run(const std::vector<std::string>& argv, std::string* output = nullptr) const;

  // A top-level window of 80 x 60 pixels, not mapped.
  xcb_window_t newWindow();
  xcb_atom_t atom(const char* name) const;
  // The names of the atoms in an atom-list property of the window
  // (_NET_WM_STATE, _NET_WM_WINDOW_TYPE); empty when it has none.
  std::vector<std::string> atomNames(xcb_window_t window, const char* property) const;
  // The windows the window manager lists as managed (_NET_CLIENT_LIST of
  // the root window); empty without a window manager.
  std::vector<xcb_window_t> managedWindows() const;

  // Where a window is on the screen (root coordinates), as x, y, width and
  // height; false when the X server knows no such window.
  bool placeOnScreen(xcb_window_t window, int& x, int& y, int& width, int& height) const;

  // Gives the display real input, as a person does: xdotool run with these
  // arguments ("mousemove", "100", "200", "click", "3"; "key", "Down").
  // True when xdotool ran and succeeded within a few seconds.
  bool input(const std::vector<std::string>& xdotoolArguments);

 private:
  class Program;

  explicit PrivateDisplay(const Options& options);
  bool startServer(std::string& why);
  bool startWindowManager(std::string& why);
  bool startPanel(std::string& why);
  // Starts one of the display's programs, its output and errors into files
  // of the folder named after it.
  std::unique_ptr<Program> startProgram(const std::vector<std::string>& argv, const std::string& logName);

  // Runs fn where the display runs: at its place, or here.
  void runWhereItRuns(const std::function<void()>& fn) const;

  Options options_;
  std::string pc_;
  std::optional<testing::TempFolder> ownFolder_;
  std::string folder_;
  std::unique_ptr<Program> server_;
  std::unique_ptr<Program> windowManager_;
  std::unique_ptr<Program> panel_;
  std::string name_;
  xcb_connection_t* connection_ = nullptr;
};

}  // namespace quorix::platform
