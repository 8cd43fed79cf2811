// The pictures of the note windows, drawn for this program at first use:
// caption icons (send states, priorities, close), the formatting toolbar's
// buttons, the sixteen smileys, the body menu's entries and the colour
// presets of the settings dialog. Each is drawn on the background colour
// the caller gives, which stands where the picture's key colour would be.
#pragma once

#include <QColor>
#include <QPixmap>
#include <cstdint>

namespace quorix::client::notewindows {

enum NotePicture : int {
  IDB_PRIORITY_HIGH = 172,
  IDB_HIDE = 173,
  IDB_STAY_ON_TOP = 175,
  IDB_SEND = 183,
  IDB_CUT = 186,
  IDB_COPY = 187,
  IDB_PASTE = 188,
  IDB_UNDO = 189,
  IDB_SAVE = 190,
  IDB_PRIORITY_NORMAL = 191,
  IDB_SEND_IDLE = 192,
  IDB_PRIORITY_LOW = 193,
  IDB_OK = 201,
  IDB_SHOW_TOOLS = 253,
  IDB_BOLD = 254,
  IDB_ITALIC = 255,
  IDB_UNDERLINE = 256,
  IDB_TEXT_COLOUR = 257,
  IDB_SMILEY_BUTTON = 258,
  IDB_DELIVERED = 259,  // also the first smiley
  IDB_SEND_FAILED = 260,
  IDB_SMILEY_FIRST = 259,
  IDB_SMILEY_LAST = 274,
  IDB_ALIGN_LEFT = 275,
  IDB_ALIGN_CENTRE = 276,
  IDB_ALIGN_RIGHT = 277,
  IDB_BULLETS = 278,
  IDB_INDENT_RIGHT = 279,
  IDB_INDENT_LEFT = 280,
  IDB_LINK = 282,
  IDB_ATTACH = 283,  // the toolbar's attach button
  IDB_SENDING_1 = 287,
  IDB_SENDING_2 = 288,
  IDB_CLOSE = 290,
  IDB_DESTROY = 293,
  IDB_REPLY = 302,
  IDB_REPLY_ALL = 303,
  IDB_FORWARD = 304,
};

// The picture of an id on the background colour; a null pixmap for an
// id that is not a note picture. Caption icons and smileys are 16 x 16,
// toolbar pictures 16 x 16 within their 23 x 22 buttons.
QPixmap notePicture(int id, const QColor& background);
// A colour preset's picture: a small note in the preset's colours.
QPixmap presetPicture(std::uint32_t frame, std::uint32_t body, std::uint32_t title);

}  // namespace quorix::client::notewindows
