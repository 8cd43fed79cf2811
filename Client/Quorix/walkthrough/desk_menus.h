// How the walk-through's tests find the client's windows on a desktop and
// open its menus as a person does: a right click where the menu belongs,
// then a wait for the menu (a popup of the client's class) to show.
#pragma once

#include <QPoint>
#include <QRect>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "Platform/testing/desktop_session.h"

namespace quorix::client::walkthrough {

// The client's windows, its tray icon and its menus carry its class; its
// note windows their name.
inline const std::string kClient = "^Quorix$";
inline const std::string kNote = "^Note$";
// A short pause after a menu shows, while it takes the keyboard.
inline constexpr std::chrono::milliseconds kMenuSettle{300};

// Where a person clicks into a note window's body, from its rectangle.
QPoint inBody(const QRect& note);

// The client's windows shown on the desktop now.
std::set<quorix::testing::WindowId> clientWindows(const quorix::testing::DesktopSession& desktop);
// Right-clicks at the place and waits for the menu that opens there; 0 when
// none shows within 20 seconds.
quorix::testing::WindowId openMenuAt(const quorix::testing::DesktopSession& desktop, QPoint at);
// The same at the client's tray icon; 0 without the icon or the menu.
quorix::testing::WindowId openTrayMenu(const quorix::testing::DesktopSession& desktop);
// Chooses a tray menu entry by its keys; false when the menu never showed
// or did not go.
bool chooseFromTray(const quorix::testing::DesktopSession& desktop, const std::vector<std::string>& keys);

}  // namespace quorix::client::walkthrough
