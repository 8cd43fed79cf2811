// What the window tests of the administrator views share: a main frame in a
// fresh working folder whose requests go to scripted servers on 127.0.0.1,
// one after the other, and a way to work inside a modal dialog while it
// runs.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include "Client/Quorix/app/main_frame.h"
#include "Client/Quorix/inventory/request_test_support.h"
#include "Client/Quorix/inventory/scripted_server.h"
#include "Client/Quorix/settings/client_log.h"
#include "Client/Quorix/widgets/frame_events.h"
#include "Client/Quorix/widgets/owner_menu.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client::testing {

// The ports of the next requests, in order; a request past the last one
// goes to a port where nothing listens.
class PortQueue {
 public:
  void push(std::uint16_t port) { ports_.push_back(port); }
  ServerTarget next() {
    std::uint16_t port = closedPort();
    if (!ports_.empty()) {
      port = ports_.front();
      ports_.pop_front();
    }
    // Short deadlines: a scripted server answers at once or not at all.
    return loopbackTarget(port, std::chrono::milliseconds(1500));
  }

 private:
  std::deque<std::uint16_t> ports_;
};

class AdminWindowsFixture {
 public:
  AdminWindowsFixture() {
    widgets::testApplication();
    RememberWorkingDirectory(folder_.path());
    frame_ = std::make_unique<CMainFrame>(nullptr, [this] { return ports_.next(); });
    link_ = std::make_unique<ServerLink>(*frame_);
    setCurrentServerLink(link_.get());
    frame_->setServerLink(link_.get());
  }
  ~AdminWindowsFixture() {
    frame_.reset();
    setCurrentServerLink(nullptr);
    RememberWorkingDirectory("");
  }

  quorix::testing::TempFolder folder_{"qx_admin_windows"};
  PortQueue ports_;
  RecordedBoxes boxes_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<ServerLink> link_;
};

// Runs open, which shows a modal dialog and returns once it is closed; as
// soon as a dialog of type D is the active modal window, inside runs with
// it. A dialog that inside leaves open is rejected, so no test waits for a
// person.
template <class D>
bool whileModal(const std::function<void()>& open, const std::function<void(D*)>& inside) {
  bool seen = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
    if (dialog == nullptr || seen) return;
    seen = true;
    poll.stop();
    inside(dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  poll.start();
  giveUp.start(10'000);
  open();
  return seen;
}

// The visible button of the window with this caption (its "&" left out);
// null when there is none.
inline QPushButton* buttonOf(QWidget* window, const QString& caption) {
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    if (button->text().remove(QLatin1Char('&')) == caption && button->isVisible()) return button;
  }
  return nullptr;
}

// A right click on the tray icon while a window waits for the server: the
// milliseconds until the tray menu was open (the window thread answered),
// -1 when it did not open within 10 seconds. The menu's picture is saved
// under picture when given, and the menu closed again with Escape.
inline double trayMenuOpensIn(CMainFrame& frame, const QString& picture = {}) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point asked = Clock::now();
  double openedAfter = -1;
  // The menu runs a loop of its own: it is looked at from a timer there.
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<widgets::COwnerMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || openedAfter >= 0) return;
    openedAfter = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
    if (!picture.isEmpty()) widgets::saveScreenshot(*menu, picture);
    QTest::keyClick(menu, Qt::Key_Escape);
  });
  watcher.start(5);
  QCoreApplication::postEvent(&frame, new PrivateMessageEvent(PrivateMessage::UM_TRAYNOTIFY, kTrayIconId,
                                                              WM_RBUTTONUP));
  widgets::eventuallyInEventLoop([&] { return openedAfter >= 0 && QApplication::activePopupWidget() == nullptr; },
                                 10'000);
  return openedAfter;
}

}  // namespace quorix::client::testing
