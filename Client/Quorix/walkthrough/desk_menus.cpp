#include "Client/Quorix/walkthrough/desk_menus.h"

#include <thread>

namespace quorix::client::walkthrough {

using namespace std::chrono_literals;
using quorix::testing::DesktopSession;
using quorix::testing::WindowId;

QPoint inBody(const QRect& note) { return note.topLeft() + QPoint(note.width() / 2, note.height() * 2 / 3); }

std::set<WindowId> clientWindows(const DesktopSession& desktop) {
  const std::vector<WindowId> ids = desktop.windowsOfClass(kClient);
  return {ids.begin(), ids.end()};
}

WindowId openMenuAt(const DesktopSession& desktop, QPoint at) {
  const std::set<WindowId> before = clientWindows(desktop);
  desktop.rightClick(at);
  const WindowId menu = desktop.waitForPopup(kClient, before, 20s);
  if (menu != 0) std::this_thread::sleep_for(kMenuSettle);
  return menu;
}

WindowId openTrayMenu(const DesktopSession& desktop) {
  const WindowId icon = desktop.waitForTrayIcon(kClient, 20s);
  if (icon == 0) return 0;
  return openMenuAt(desktop, desktop.box(icon).rect.center());
}

bool chooseFromTray(const DesktopSession& desktop, const std::vector<std::string>& keys) {
  const WindowId menu = openTrayMenu(desktop);
  if (menu == 0) return false;
  desktop.keys(keys);
  return desktop.waitUntilGone(menu, 20s);
}

}  // namespace quorix::client::walkthrough
