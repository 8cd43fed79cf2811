// The pictures of the reminder windows, drawn for this program at first use
// and kept by resource id: the type tree's background, the round tool
// buttons of the type tree and of the reminder list (normal, hover and
// pressed), the two "Set" buttons of the reminder dialog, the list's row
// icons, and the alarm pop-up's close glyph and clock face.
//
// Tool buttons are round on pure blue (COLORREF 0xFF0000), the close glyph
// on pure red (COLORREF 0x0000FF): the key colours that cut their shapes.
// The edge of each shape is never blended with its key, so the region built
// from the key is exactly the shape. The other pictures have a transparent
// background.
#pragma once

#include <QPixmap>
#include <QSize>
#include <cstdint>

namespace quorix::reminders::windows {

enum ReminderBitmapId : int {
  IDB_TYPE_TREE_BACKGROUND = 326,  // 156 x 140
  IDB_SET_RECURRENCE = 332,        // the "Set" button of the recurrence
  IDB_SET_ACTION = 333,            // the "Set" button of the action
  IDI_REMINDER_FIRED = 336,        // row icon: a one-time reminder that went off
  IDB_ALARM_CLOSE = 337,           // 18 x 17, the pop-up's close glyph
  IDB_ALARM_CLOCK = 338,           // 31 x 32, the pop-up's clock face
  IDB_NEW_TYPE = 342,
  IDB_NEW_TYPE_HOVER = 343,
  IDB_NEW_TYPE_PRESSED = 344,
  IDB_MODIFY_TYPE = 345,
  IDB_MODIFY_TYPE_HOVER = 346,
  IDB_MODIFY_TYPE_PRESSED = 347,
  IDB_DELETE_TYPE = 348,
  IDB_DELETE_TYPE_HOVER = 349,
  IDB_DELETE_TYPE_PRESSED = 350,
  IDB_NEW_REMINDER_PRESSED = 351,
  IDB_NEW_REMINDER_HOVER = 352,
  IDB_NEW_REMINDER = 353,
  IDB_DELETE_REMINDER_PRESSED = 359,
  IDB_DELETE_REMINDER_HOVER = 360,
  IDB_DELETE_REMINDER = 361,
  IDB_MODIFY_REMINDER_PRESSED = 369,
  IDB_MODIFY_REMINDER_HOVER = 370,
  IDB_MODIFY_REMINDER = 371,
  IDI_REMINDER_RECURRING = 418,    // row icon: a recurring reminder
};

// The key colours (COLORREF) outside the tool buttons and the close glyph.
inline constexpr std::uint32_t kToolButtonKey = 0xFF0000;
inline constexpr std::uint32_t kCloseGlyphKey = 0x0000FF;

// The picture of a resource id at its natural size; a null pixmap for an
// id that is not one of the reminders' pictures.
QPixmap loadReminderBitmap(int id);
// The natural size; an empty size for an unknown id.
QSize reminderBitmapSize(int id);
// A row icon (336 or 418) drawn at size x size pixels; null for another id.
QPixmap reminderIcon(int id, int size);

}  // namespace quorix::reminders::windows
