// The taskbar hint on windows of a private X server (Xvfb, started by the
// test on a display number it picks itself). Without the X server
// installed the tests are skipped.
#include "Platform/desktop/window_manager_hints.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/process.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::platform {
namespace {

constexpr const char* kXServer = "/usr/bin/Xvfb";

class PrivateXServer {
 public:
  PrivateXServer() {
    if (!isExecutable(kXServer) || folder_.path().empty()) return;
    StartOptions options;
    options.outputFile = folder_ / "display";
    options.errorFile = folder_ / "server.log";
    if (!server_.start({kXServer, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"}, options).ok()) {
      return;
    }
    std::string display;
    const bool ready = testing::eventually(
        [&] {
          std::ifstream in(folder_ / "display");
          const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
          if (text.find('\n') == std::string::npos) return false;
          display = ":" + text.substr(0, text.find('\n'));
          return true;
        },
        std::chrono::seconds(20));
    if (!ready) return;
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_) != 0) {
      xcb_disconnect(connection_);
      connection_ = nullptr;
    }
  }
  ~PrivateXServer() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
    // Ended as a server is, so that it takes its socket and lock file away.
    server_.signal(SIGTERM);
    if (server_.wait(std::chrono::seconds(10)).code == ProcessCode::TimedOut) server_.kill();
  }
  xcb_connection_t* connection() const { return connection_; }

  xcb_window_t newWindow() {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 80, 60, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_flush(connection_);
    return window;
  }
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::string(name).size()), name),
        nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
  }

 private:
  testing::TempFolder folder_{"qxxserver"};
  ChildProcess server_;
  xcb_connection_t* connection_ = nullptr;
};

TEST(WindowManagerHints, AWindowNotYetShownKeepsItsStatesAndGainsTheSkipStatesOnce) {
  PrivateXServer x;
  if (x.connection() == nullptr) GTEST_SKIP() << "no X server to start";
  const xcb_window_t window = x.newWindow();
  const xcb_atom_t above = x.atom("_NET_WM_STATE_ABOVE");
  xcb_change_property(x.connection(), XCB_PROP_MODE_REPLACE, window, x.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1,
                      &above);
  ASSERT_TRUE(keepWindowOffTaskbar(x.connection(), window));
  ASSERT_TRUE(keepWindowOffTaskbar(x.connection(), window));  // shown again
  EXPECT_EQ(windowStateNames(x.connection(), window),
            (std::vector<std::string>{"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
                                      "_NET_WM_STATE_SKIP_PAGER"}));
}

TEST(WindowManagerHints, AShownWindowIsAskedForAndBadWindowsAreRefused) {
  PrivateXServer x;
  if (x.connection() == nullptr) GTEST_SKIP() << "no X server to start";
  const xcb_window_t window = x.newWindow();
  xcb_map_window(x.connection(), window);
  xcb_flush(x.connection());
  // Without a window manager nobody answers the request; it is sent all
  // the same, and the property stays the window manager's.
  EXPECT_TRUE(keepWindowOffTaskbar(x.connection(), window));
  EXPECT_TRUE(windowStateNames(x.connection(), window).empty());
  EXPECT_FALSE(keepWindowOffTaskbar(x.connection(), window + 1000));
  EXPECT_FALSE(keepWindowOffTaskbar(nullptr, window));
  EXPECT_FALSE(keepWindowOffTaskbar(x.connection(), XCB_WINDOW_NONE));
}

}  // namespace
}  // namespace quorix::platform
