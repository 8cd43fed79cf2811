// The taskbar hint on windows of a private X display (Xvfb, on a display
// number it picks itself), alone and managed by a window manager (openbox),
// whose idea of a window's state is what a taskbar reads. Without the
// programs installed the tests are skipped.
#include "Platform/desktop/window_manager_hints.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "Platform/testing/private_display.h"
#include "Platform/testing/eventually.h"

namespace quorix::platform {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kOffTaskbar = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};

std::unique_ptr<PrivateDisplay> startDisplay(bool windowManager) {
  std::string why;
  auto display = PrivateDisplay::start({320, 240, windowManager}, why);
  if (display == nullptr) ADD_FAILURE() << why;
  return display;
}

bool hasStates(const std::vector<std::string>& names, const std::vector<std::string>& wanted) {
  return std::all_of(wanted.begin(), wanted.end(),
                     [&](const std::string& w) { return std::find(names.begin(), names.end(), w) != names.end(); });
}

bool isManaged(const PrivateDisplay& x, xcb_window_t window) {
  const std::vector<xcb_window_t> managed = x.managedWindows();
  return std::find(managed.begin(), managed.end(), window) != managed.end();
}

TEST(WindowManagerHints, AWindowNotYetShownKeepsItsStatesAndGainsTheSkipStatesOnce) {
  if (!PrivateDisplay::missingPrograms({}).empty()) GTEST_SKIP() << PrivateDisplay::missingPrograms({});
  auto x = startDisplay(false);
  ASSERT_NE(x, nullptr);
  const xcb_window_t window = x->newWindow();
  const xcb_atom_t above = x->atom("_NET_WM_STATE_ABOVE");
  xcb_change_property(x->connection(), XCB_PROP_MODE_REPLACE, window, x->atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1,
                      &above);
  ASSERT_TRUE(keepWindowOffTaskbar(x->connection(), window));
  ASSERT_TRUE(keepWindowOffTaskbar(x->connection(), window));  // shown again
  EXPECT_EQ(windowStateNames(x->connection(), window),
            (std::vector<std::string>{"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
                                      "_NET_WM_STATE_SKIP_PAGER"}));
}

TEST(WindowManagerHints, AShownWindowIsAskedForAndBadWindowsAreRefused) {
  if (!PrivateDisplay::missingPrograms({}).empty()) GTEST_SKIP() << PrivateDisplay::missingPrograms({});
  auto x = startDisplay(false);
  ASSERT_NE(x, nullptr);
  const xcb_window_t window = x->newWindow();
  xcb_map_window(x->connection(), window);
  xcb_flush(x->connection());
  // Without a window manager nobody answers the request; it is sent all
  // the same, and the property stays the window manager's.
  EXPECT_TRUE(keepWindowOffTaskbar(x->connection(), window));
  EXPECT_TRUE(windowStateNames(x->connection(), window).empty());
  EXPECT_FALSE(keepWindowOffTaskbar(x->connection(), window + 1000));
  EXPECT_FALSE(keepWindowOffTaskbar(nullptr, window));
  EXPECT_FALSE(keepWindowOffTaskbar(x->connection(), XCB_WINDOW_NONE));
}

// The window manager forgets a window's state when the window is withdrawn
// and reads it again when the window is mapped: a window hinted before each
// map, and one hinted once shown, stay off the taskbar however often they
// are hidden and shown, also when shown again before the window manager
// has seen it go. The window manager's late handling of the withdrawal of
// the same window would wipe a hint given meanwhile, so a window shown again
// at once is a window made anew, as the note windows are.
TEST(WindowManagerHints, AManagedWindowStaysOffTheTaskbarWhenHiddenAndShownAgain) {
  const PrivateDisplay::Options managed{320, 240, true};
  if (!PrivateDisplay::missingPrograms(managed).empty()) GTEST_SKIP() << PrivateDisplay::missingPrograms(managed);
  auto x = startDisplay(true);
  ASSERT_NE(x, nullptr);
  struct Case {
    const char* name;
    bool hintBeforeMap;
    bool showAgainAtOnce;
  };
  const Case cases[] = {{"hinted before each map", true, false},
                        {"hinted once shown", false, false},
                        {"hinted before each map, shown again at once", true, true},
                        {"hinted once shown, shown again at once", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xcb_window_t window = x->newWindow();
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      if (c.showAgainAtOnce && round > 0) window = x->newWindow();
      if (c.hintBeforeMap) {
        ASSERT_TRUE(keepWindowOffTaskbar(x->connection(), window));
      }
      xcb_map_window(x->connection(), window);
      xcb_flush(x->connection());
      ASSERT_TRUE(testing::eventually([&] { return isManaged(*x, window); }, 20s, 10ms));
      if (!c.hintBeforeMap) {
        ASSERT_TRUE(keepWindowOffTaskbar(x->connection(), window));
      }
      EXPECT_TRUE(testing::eventually(
          [&] { return hasStates(windowStateNames(x->connection(), window), kOffTaskbar); }, 20s, 10ms))
          << "states read: " << ::testing::PrintToString(windowStateNames(x->connection(), window));
      xcb_unmap_window(x->connection(), window);
      xcb_flush(x->connection());
      if (!c.showAgainAtOnce) {
        ASSERT_TRUE(testing::eventually([&] { return !isManaged(*x, window); }, 20s, 10ms));
      }
    }
  }
}

// The window manager's stacking, read from the bottom up: three windows in
// the order they were shown, the first of them on top once it is raised;
// no window manager, or no connection, lists none.
TEST(WindowManagerHints, TheManagedWindowsAreListedFromTheBottomUp) {
  const PrivateDisplay::Options managed{320, 240, true};
  if (!PrivateDisplay::missingPrograms(managed).empty()) GTEST_SKIP() << PrivateDisplay::missingPrograms(managed);
  EXPECT_TRUE(managedWindowsFromTheBottom(nullptr).empty());
  {
    auto bare = startDisplay(false);
    ASSERT_NE(bare, nullptr);
    xcb_map_window(bare->connection(), bare->newWindow());
    xcb_flush(bare->connection());
    EXPECT_TRUE(managedWindowsFromTheBottom(bare->connection()).empty());
  }
  auto x = startDisplay(true);
  ASSERT_NE(x, nullptr);
  std::vector<std::uint32_t> shown;
  for (int i = 0; i < 3; ++i) {
    shown.push_back(x->newWindow());
    xcb_map_window(x->connection(), shown.back());
    xcb_flush(x->connection());
    ASSERT_TRUE(testing::eventually([&] { return isManaged(*x, shown.back()); }, 20s, 10ms));
  }
  const auto ours = [&] {
    std::vector<std::uint32_t> listed;
    for (const std::uint32_t window : managedWindowsFromTheBottom(x->connection())) {
      if (std::find(shown.begin(), shown.end(), window) != shown.end()) listed.push_back(window);
    }
    return listed;
  };
  EXPECT_TRUE(testing::eventually([&] { return ours() == shown; }, 20s, 10ms))
      << ::testing::PrintToString(ours());
  // Raised as a window asks for it: the window manager restacks it on top.
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(x->connection(), shown[0], XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_flush(x->connection());
  const std::vector<std::uint32_t> raised = {shown[1], shown[2], shown[0]};
  EXPECT_TRUE(testing::eventually([&] { return ours() == raised; }, 20s, 10ms))
      << ::testing::PrintToString(ours());
}

}  // namespace
}  // namespace quorix::platform
