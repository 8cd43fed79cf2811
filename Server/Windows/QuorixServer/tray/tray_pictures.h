// The server's pictures, drawn rather than loaded: the tray icons 106
// (starting up, discovering the network) and 101 (ready), and the banner
// 112 across the top of the about box.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace quorix::server::tray {

// Icon 101 or 106; any other id gives 106.
QIcon trayIconPicture(int icon);

// Bitmap 112, width x height pixels.
QPixmap aboutBanner(int width, int height);

}  // namespace quorix::server::tray
