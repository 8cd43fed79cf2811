// The main frame on a real X display with a window manager and a panel whose
// tray holds the frame's icon (a private Xvfb with openbox and tint2): the
// set-up the frame's desktop tests share. A test's own SetUp makes the frame
// (frame_) once this one has given it a working folder and a profile, and
// addTrayIcon() puts its icon in the panel's tray.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <memory>
#include <string>

#include "Client/Quorix/app/main_frame.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/widgets/desktop_test.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Platform/settings/settings_store.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client::testing {

class FrameDesktopTest : public widgets::DesktopTest {
 protected:
  explicit FrameDesktopTest(const std::string& folderName)
      : DesktopTest(widgets::managedDesktop(1024, 768, true)), folder_(folderName) {}

  void SetUp() override {
    DesktopTest::SetUp();
    if (!onDesktop()) return;
    RememberWorkingDirectory(folder_.path());
    ASSERT_EQ(store_.open(folder_ / "user.settings"), settings::SettingsResult::Ok);
    setApplicationProfile(&profile_);
  }
  void TearDown() override {
    frame_.reset();
    QApplication::processEvents();
    setApplicationProfile(nullptr);
    RememberWorkingDirectory("");
  }

  // The frame's icon, once the panel's tray shows it (trayIcon_, where the
  // X server places it).
  bool addTrayIcon() {
    frame_->addTrayIcon();
    return widgets::eventuallyInEventLoop(
        [&] {
          for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->inherits("QSystemTrayIconSys") && window->isVisible()) trayIcon_ = placeOnScreen(*window);
          }
          return trayIcon_.isValid() && trayIcon_.top() >= QApplication::primaryScreen()->geometry().bottom() -
                                                               platform::PrivateDisplay::kPanelHeight;
        },
        20'000);
  }

  quorix::testing::TempFolder folder_;
  settings::SettingsStore store_;
  Profile profile_{&store_};
  std::unique_ptr<CMainFrame> frame_;
  QRect trayIcon_;
};

}  // namespace quorix::client::testing
