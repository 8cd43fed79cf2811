// The main frame on a real X display with a window manager and a panel whose
// tray holds the frame's icon (a private Xvfb with openbox and tint2), given
// real input as a person gives it (the X test extension): a click on the
// tray icon shows the world clock's tip beside it, and the tray menu opened
// while another window of the program has the keyboard takes the keys typed
// at it. Without Xvfb, openbox, tint2 and xdotool installed the tests are
// skipped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "Client/Quorix/app/frame_desktop_test.h"
#include "Client/Quorix/app/main_frame.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/settings/client_profile.h"
#include "Client/Quorix/settings/client_settings.h"
#include "Client/Quorix/vocabulary/command_ids.h"
#include "Client/Quorix/widgets/desktop_test.h"
#include "Client/Quorix/widgets/owner_menu.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Client/Quorix/widgets/tip_wnd.h"
#include "Platform/settings/settings_store.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

using widgets::eventuallyInEventLoop;

// On a desktop with a panel holding the tray.
class FrameOnADesktop : public testing::FrameDesktopTest {
 protected:
  FrameOnADesktop() : FrameDesktopTest("qx_frame_x11") {}

  void SetUp() override {
    FrameDesktopTest::SetUp();
    if (!onDesktop() || HasFatalFailure()) return;
    frame_ = std::make_unique<CMainFrame>();
    ASSERT_TRUE(addTrayIcon()) << "the tray icon did not show in the panel";
    tray_ = frame_->findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray_, nullptr);
  }

  // A click of the button on the tray icon, as the pointer gives it.
  bool clickTrayIcon(int button) { return clickAt(trayIcon_.center(), button); }

  QSystemTrayIcon* tray_ = nullptr;
};

// A click on the tray icon shows the world clock's tip beside the icon,
// never over it, on the desktop's free area above the panel.
TEST_F(FrameOnADesktop, AClickOnTheTrayIconShowsTheWorldClockBesideIt) {
  widgets::CTipWnd* tip = frame_->tipWindow();
  ASSERT_NE(tip, nullptr);
  const QRect icon = trayIcon_;
  ASSERT_TRUE(clickTrayIcon(1));
  ASSERT_TRUE(eventuallyInEventLoop([&] { return tip->isVisible(); }, 10'000))
      << "no tip after the click on " << icon.x() << "," << icon.y() << " " << icon.width() << " x " << icon.height()
      << "; the frame had " << frame_->trayNotifications() << " tray notifications";
  EXPECT_FALSE(tip->frameGeometry().intersects(icon));
  const QRect free = QApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(free.bottom(), QApplication::primaryScreen()->geometry().bottom() - platform::PrivateDisplay::kPanelHeight + 1)
      << "the panel keeps no room of its own";
  EXPECT_TRUE(free.contains(tip->frameGeometry())) << tip->frameGeometry().x() << "," << tip->frameGeometry().y();
  EXPECT_TRUE(widgets::saveScreenshot(*tip, "world_clock_tip_over_the_panel"));
}

// With another window of the program holding the keyboard, the tray menu
// opened with a right click on the icon takes the keys typed at it: "r"
// chooses Reminders, and nothing reaches the other window.
TEST_F(FrameOnADesktop, TheTrayMenuTakesItsKeysWhileAnotherWindowHasTheKeyboard) {
  QWidget other;
  other.setWindowTitle("Other");
  auto* field = new QLineEdit(&other);
  field->setGeometry(10, 10, 200, 24);
  other.setGeometry(200, 200, 240, 120);
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  const QPoint inField = field->mapToGlobal(field->rect().center());
  ASSERT_TRUE(clickAt(inField));
  ASSERT_TRUE(eventuallyInEventLoop([&] { return QApplication::activeWindow() == &other && field->hasFocus(); }))
      << "the other window did not take the keyboard";

  // The menu runs its own event loop: the key is typed from within it, once
  // the menu shows on the screen.
  bool opened = false, typed = false;
  QTimer typist;
  QObject::connect(&typist, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<widgets::COwnerMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || opened || !menu->windowHandle()->isExposed()) return;
    opened = true;
    typed = key("r");
    // A menu that took no key is closed, so that the test goes on.
    QTimer::singleShot(3000, menu, [menu] { menu->close(); });
  });
  typist.start(50);
  ASSERT_TRUE(clickTrayIcon(3));
  ASSERT_TRUE(eventuallyInEventLoop([&] { return opened && QApplication::activePopupWidget() == nullptr; }, 15'000))
      << "the tray menu did not open";
  EXPECT_TRUE(typed);
  QWidget* reminders = nullptr;
  EXPECT_TRUE(eventuallyInEventLoop([&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible() && window->windowTitle() == "Manage Reminders") reminders = window;
    }
    return reminders != nullptr;
  })) << "\"r\" did not choose Reminders";
  EXPECT_EQ(field->text(), QString()) << "the key reached the other window";
  if (reminders != nullptr) {
    EXPECT_TRUE(widgets::saveScreenshot(*reminders, "reminders_from_the_tray_keys"));
  }
}

}  // namespace
}  // namespace quorix::client
