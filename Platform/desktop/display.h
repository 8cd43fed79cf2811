// Whether this process has a desktop to show windows on: the windowing
// system its session names, as the platform the toolkit should use.
#pragma once

#include <string>

namespace quorix::platform {

// The toolkit platform of the desktop session: QT_QPA_PLATFORM when it names
// a real display ("offscreen", "minimal" and "vnc" do not), else "wayland"
// when WAYLAND_DISPLAY is set, else "xcb" when DISPLAY is set; empty when
// the session has no display. Whether the display can really be reached
// shows only when the toolkit connects to it.
std::string desktopPlatformName();

}  // namespace quorix::platform
