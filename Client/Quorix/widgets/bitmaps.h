// The client's pictures, drawn for this program at first use and kept by
// resource id: tray icons, menu pictures, button pictures and the splash.
// Menu and button pictures use grey 0xC0C0C0 as their background, which the
// caller maps to its own background colour (mappedBitmap).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace quorix::widgets {

enum BitmapId : int {
  IDI_CONNECTED = 130,       // tray: connected to a server
  IDI_DETECTING = 151,       // tray: looking for a server
  IDI_SYNCHRONISED = 320,    // tray: connected and clock synchronised
  IDB_MY_SYSTEM = 132,
  IDB_ABOUT = 144,
  IDB_PREFERENCES = 167,
  IDB_SPLASH = 168,
  IDB_CHRONIVO = 174,
  IDB_NEW_NOTE = 192,
  IDB_HIDE_ALL = 194,
  IDB_SHOW_NOTES = 203,
  IDB_QUERY = 222,
  IDB_MY_NETWORK = 235,
  IDB_PENDRAKE = 294,
  IDB_ABOUT_BANNER = 295,    // the about box's banner
  IDB_CAPTION_CLOSE = 328,   // caption buttons: 20 x 20, pure red outside the circle
  IDB_CAPTION_MAXIMIZE = 339,
  IDB_CAPTION_MINIMIZE = 340,
  IDB_DROP_ARROW = 341,      // the flat controls' drop arrow, 7 x 4
  IDB_REMINDERS = 382,
  IDB_BUTTON_OK = 900,
  IDB_BUTTON_CANCEL = 901,
};

// The picture of a resource id; a null pixmap for an unknown id.
QPixmap loadBitmap(int id);
// The natural size of a picture resource; an empty size for an unknown id.
QSize bitmapSize(int id);
// The picture with every pixel of colour `from` (COLORREF) turned into `to`.
QPixmap mappedBitmap(int id, std::uint32_t from, std::uint32_t to);
// The same for a picture already drawn; its transparency is kept.
QPixmap mapColour(const QPixmap& picture, std::uint32_t from, std::uint32_t to);
// A menu picture drawn again at the size of the main frame's toolbar
// buttons (28 x 32), on grey 0xC0C0C0; a null pixmap for an unknown id.
QPixmap toolbarBitmap(int id);
inline constexpr QSize kToolbarImageSize{28, 32};
// A tray icon (130, 151 or 320) at 16 and 32 pixels.
QIcon trayIcon(int id);

}  // namespace quorix::widgets
