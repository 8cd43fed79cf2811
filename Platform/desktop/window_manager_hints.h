// Window-manager hints the client's toolkit has no call for, sent on the
// toolkit's own X connection: a small window that is no application window
// of its own (a note on the desktop) is left out of the taskbar and the
// pager; and which of the windows it manages stand in front of which.
//
// The window manager reads a window's state when the window is mapped and
// forgets it when the window is withdrawn, so the hint is given again
// before every map; a window that is mapped already is asked for through
// the window manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorix::platform {

// Adds _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER to the
// window's state: into its _NET_WM_STATE property while it is not mapped
// (the states already there are kept), as a request to the window manager
// once it is. `connection` is the xcb_connection_t the window belongs to.
// False when the connection is null or has failed, or the X server
// answers an error; the window is then left as it was.
bool keepWindowOffTaskbar(void* connection, std::uint32_t window);

// The names of the states in the window's _NET_WM_STATE property (empty
// when it has none or cannot be read).
std::vector<std::string> windowStateNames(void* connection, std::uint32_t window);

// The windows the window manager manages, from the bottom of its stacking
// to the top (_NET_CLIENT_LIST_STACKING of the root window). Empty when the
// connection is null or has failed, or no window manager lists them.
std::vector<std::uint32_t> managedWindowsFromTheBottom(void* connection);

}  // namespace quorix::platform
