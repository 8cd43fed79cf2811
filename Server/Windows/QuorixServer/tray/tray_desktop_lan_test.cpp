// The real QuorixServer program on a desktop of its own, driven as an
// administrator drives it: a PC of the simulated LAN with its own display
// (Xvfb), window manager (openbox) and panel whose tray holds the server's
// icon (tint2). Every step is a real input event at a place found on the
// screen (xdotool), every wait is for a window or for what the screen shows,
// each with a time-out; a picture of the whole screen is saved at each step
// under build/screenshots/server_desktop/.
//
//   Exit: the pointer on the tray icon, a right click, Exit in the menu, Yes
//         in the question: the program ends as SIGTERM ends it, with status
//         0, within a second of the answer.
//   A data folder that cannot be written: the start shows why in a box and
//         ends, with the failing call's error number, once it is answered;
//         so does one that an earlier run left and that is read-only now.
#include <gtest/gtest.h>

#include <QImage>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Platform/lan/lan_harness.h"
#include "Platform/testing/desktop_session.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using quorix::testing::DesktopSession;
using quorix::testing::WindowId;

// The server's windows, its tray icon and its menu carry its class.
const std::string kServer = "^QuorixServer$";
constexpr const char* kServerPc = "qxsrv";
const std::string kShots = std::string(QUORIX_SCREENSHOTS) + "/server_desktop/";

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The middle of the button that carries a green mark (the Yes or OK of a
// box) in the lower half of the box's rectangle: the toolkit's buttons
// show a green mark for the positive answer and a red one for the
// negative. A null point when none is seen.
QPoint greenMarkedButton(const QImage& screen, const QRect& box) {
  long sumX = 0, sumY = 0, count = 0;
  const QRect lower = QRect(box.left(), box.center().y(), box.width(), box.height() / 2).intersected(screen.rect());
  for (int y = lower.top(); y <= lower.bottom(); ++y) {
    for (int x = lower.left(); x <= lower.right(); ++x) {
      const QRgb pixel = screen.pixel(x, y);
      if (qGreen(pixel) >= qRed(pixel) + 15 && qGreen(pixel) >= qBlue(pixel) + 30) {
        sumX += x;
        sumY += y;
        ++count;
      }
    }
  }
  if (count < 10) return {};
  return {static_cast<int>(sumX / count), static_cast<int>(sumY / count)};
}

// How many pixels of the area are light (a menu's or a box's background).
int lightPixels(const QImage& screen, const QRect& area) {
  int count = 0;
  const QRect clipped = area.intersected(screen.rect());
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      if (qGray(screen.pixel(x, y)) > 200) ++count;
    }
  }
  return count;
}

class ServerDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    const std::string missing = DesktopSession::missingPrograms();
    ASSERT_TRUE(missing.empty()) << "the desktop needs " << missing << " (Debian packages in .ci/packages.txt)";
    std::string why;
    lan_ = lan::SimulatedLan::create({kServerPc}, why);
    ASSERT_TRUE(lan_) << why;
    folder_ = server::testing::lanServerFolder(*lan_, kServerPc);
    desktop_ = DesktopSession::start(lan_->place(kServerPc), folder_ + "/desktop", why);
    ASSERT_TRUE(desktop_) << why;
    std::error_code ignored;
    std::filesystem::create_directories(kShots, ignored);
  }

  void TearDown() override {
    server_.reset();
    desktop_.reset();
    lan_.reset();
  }

  // A picture of the whole screen, saved as <test>-<n>-<step>.png.
  QImage shot(const std::string& step) {
    std::ostringstream name;
    name << kShots << ::testing::UnitTest::GetInstance()->current_test_info()->name() << "-" << ++shots_ << "-" << step
         << ".png";
    QImage picture = desktop_->look(name.str());
    EXPECT_FALSE(picture.isNull()) << "no picture of the screen for " << step;
    return picture;
  }

  std::set<WindowId> shown() const {
    const std::vector<WindowId> ids = desktop_->windowsOfClass(kServer);
    return {ids.begin(), ids.end()};
  }

  // Waits until the screen shows the window's rectangle drawn (its light
  // background), so that a click lands on the window and not before it.
  bool waitUntilDrawn(WindowId window) {
    const QRect area = desktop_->box(window).rect;
    return !area.isEmpty() &&
           desktop_->waitToSee(
               [&](const QImage& screen) { return lightPixels(screen, area) > area.width() * area.height() / 2; }, 20s);
  }

  // Clicks the button with the green mark in the box; false when none is
  // seen. *clicked tells when the click was given.
  bool clickGreenMarkedButton(WindowId box, const std::string& step,
                              std::chrono::steady_clock::time_point* clicked = nullptr) {
    const QRect area = desktop_->box(box).rect;
    QPoint button;
    const bool seen = desktop_->waitToSee(
        [&](const QImage& screen) {
          button = greenMarkedButton(screen, area);
          return !button.isNull();
        },
        20s);
    shot(step);
    if (!seen) return false;
    if (clicked != nullptr) *clicked = std::chrono::steady_clock::now();
    desktop_->click(button);
    return true;
  }

  std::unique_ptr<lan::SimulatedLan> lan_;
  std::string folder_;
  std::unique_ptr<DesktopSession> desktop_;
  std::unique_ptr<lan::LanProcess> server_;
  int shots_ = 0;
};

TEST_F(ServerDesktop, ExitFromTheTrayMenuEndsTheServerWithinASecondOfTheAnswer) {
  server::testing::LanServerOptions options;
  options.environment = desktop_->environment();
  std::string why;
  server_ = server::testing::startLanServer(*lan_, kServerPc, why, options);
  ASSERT_TRUE(server_) << why;
  const WindowId icon = desktop_->waitForTrayIcon(kServer, 30s);
  ASSERT_NE(icon, 0u) << "no tray icon; the server's windows:\n" << desktop_->describeWindows(kServer);
  shot("tray-icon");

  // The pointer on the icon, a right click: the menu opens at the pointer.
  const std::set<WindowId> before = shown();
  desktop_->rightClick(desktop_->box(icon).rect.center());
  const WindowId menu = desktop_->waitForPopup(kServer, before, 20s);
  ASSERT_NE(menu, 0u) << "no menu; the server's windows:\n" << desktop_->describeWindows(kServer);
  ASSERT_TRUE(waitUntilDrawn(menu));
  shot("tray-menu");

  // Exit is the last of its seven entries.
  const QRect entries = desktop_->box(menu).rect;
  const int entryHeight = entries.height() / 7;
  std::set<WindowId> known = shown();
  desktop_->click({entries.left() + entries.width() / 3, entries.bottom() - entryHeight / 2});
  const WindowId question = desktop_->waitForWindow(kServer, 20s, known);
  ASSERT_NE(question, 0u) << "no question after Exit; the server's windows:\n" << desktop_->describeWindows(kServer);
  ASSERT_TRUE(waitUntilDrawn(question));

  // Yes.
  std::chrono::steady_clock::time_point answered;
  ASSERT_TRUE(clickGreenMarkedButton(question, "exit-question", &answered)) << "no Yes button seen in the question";
  int status = -1;
  ASSERT_TRUE(server_->waitForExit(10s, status)) << "the server still runs after Yes";
  const auto took = std::chrono::steady_clock::now() - answered;
  RecordProperty("ms_from_answer_to_end",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  shot("after-exit");
  EXPECT_EQ(status, 0) << "a status above 128 is the signal that ended it; its standard error:\n"
                       << server_->standardError();
  EXPECT_LT(took, 1000ms) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  const std::string serverLog = readText(folder_ + "/data/quorixdb/log/server.log");
  EXPECT_NE(serverLog.find("WndProc:Server is DOWN - :"), std::string::npos) << serverLog;
  EXPECT_TRUE(desktop_->waitUntilGone(icon, 10s)) << "the tray icon stayed";
}

// The data root is mounted read-only for the server alone (inside the PC's
// own mount namespace): the start cannot make the server's folder.
TEST_F(ServerDesktop, AStartThatCannotWriteItsDataFolderSaysWhyAndEndsOnceAnswered) {
  const std::string dataRoot = folder_ + "/data";
  std::filesystem::create_directories(dataRoot);
  std::filesystem::create_directories(folder_ + "/sys");
  std::filesystem::create_directories(folder_ + "/run");
  std::vector<std::string> environment = desktop_->environment();
  environment.insert(environment.end(), {"QUORIX_SYSTEM_DIR=" + folder_ + "/sys", "QUORIX_DATA_ROOT=" + dataRoot,
                                         "QUORIX_RUNTIME_DIR=" + folder_ + "/run"});
  server_ = lan_->start(kServerPc,
                        {"sh", "-c", "mount --bind -o ro \"$1\" \"$1\" && exec \"$0\"", QUORIX_SERVER_BINARY, dataRoot},
                        environment, folder_);
  ASSERT_TRUE(server_);

  const WindowId box = desktop_->waitForWindow(kServer, 30s, {});
  ASSERT_NE(box, 0u) << "no box; its standard error:\n" << server_->standardError();
  ASSERT_TRUE(waitUntilDrawn(box));
  EXPECT_TRUE(server_->running()) << "the server ended before its box was answered";
  // The box's text is the line error.log holds, in the working folder since
  // the log folder could not be made.
  const std::string errors = readText(folder_ + "/error.log");
  EXPECT_NE(errors.find("\"MyMkdir\":Unable to create directory:" + dataRoot + "/quorixdb:" + std::to_string(EROFS)),
            std::string::npos)
      << errors;

  ASSERT_TRUE(clickGreenMarkedButton(box, "start-refused")) << "no OK button seen in the box";
  int status = -1;
  ASSERT_TRUE(server_->waitForExit(10s, status)) << "the server still runs after its box was answered";
  EXPECT_EQ(status, EROFS);
  shot("after-answer");
}

// The folders an earlier run left, now on a data root mounted read-only for
// the server alone: the start cannot write them, shows why in a box, and
// ends once the box is answered.
TEST_F(ServerDesktop, AStartOnTheFoldersOfAnEarlierRunThatCannotBeWrittenSaysWhyAndEndsOnceAnswered) {
  {
    std::string why;
    std::unique_ptr<lan::LanProcess> earlier = server::testing::startLanServer(*lan_, kServerPc, why);
    ASSERT_TRUE(earlier) << why;
    earlier->sendSignal(SIGTERM);
    int status = -1;
    ASSERT_TRUE(earlier->waitForExit(10s, status));
    ASSERT_EQ(status, 0);
  }
  const std::string dataRoot = folder_ + "/data";
  ASSERT_TRUE(std::filesystem::exists(dataRoot + "/quorixdb/preferences"));
  const std::string serverLog = readText(dataRoot + "/quorixdb/log/server.log");
  std::vector<std::string> environment = desktop_->environment();
  environment.insert(environment.end(), {"QUORIX_SYSTEM_DIR=" + folder_ + "/sys", "QUORIX_DATA_ROOT=" + dataRoot,
                                         "QUORIX_RUNTIME_DIR=" + folder_ + "/run"});
  server_ = lan_->start(kServerPc,
                        {"sh", "-c", "mount --bind -o ro \"$1\" \"$1\" && exec \"$0\"", QUORIX_SERVER_BINARY, dataRoot},
                        environment, folder_);
  ASSERT_TRUE(server_);

  const WindowId box = desktop_->waitForWindow(kServer, 30s, {});
  ASSERT_NE(box, 0u) << "no box; its standard error:\n" << server_->standardError();
  ASSERT_TRUE(waitUntilDrawn(box));
  EXPECT_TRUE(server_->running()) << "the server ended before its box was answered";
  ASSERT_TRUE(clickGreenMarkedButton(box, "start-refused")) << "no OK button seen in the box";
  int status = -1;
  ASSERT_TRUE(server_->waitForExit(10s, status)) << "the server still runs after its box was answered";
  EXPECT_EQ(status, EROFS);
  EXPECT_EQ(readText(dataRoot + "/quorixdb/log/server.log"), serverLog);
  shot("after-answer");
}

}  // namespace
}  // namespace quorix::server
