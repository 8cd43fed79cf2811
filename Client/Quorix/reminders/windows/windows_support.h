// What the reminder windows share: their colours, dialog-unit geometry, the
// messages they post to each other (window messages of the kit), their
// message boxes and the one place that runs a dialog modally (tests replace
// it to drive dialogs without a nested event loop).
#pragma once

#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QLocale>
#include <QRect>
#include <cstdint>
#include <functional>
#include <string>

#include "Client/Quorix/settings/message_boxes.h"

namespace quorix::reminders::windows {

// COLORREF values 0x00BBGGRR.
inline constexpr std::uint32_t kDialogBackground = 0xF7DFD6;
inline constexpr std::uint32_t kFieldBackground = 0xFFEFEF;
inline constexpr std::uint32_t kFieldText = 0x7F007F;
inline constexpr std::uint32_t kLabelText = 0xC65D21;
inline constexpr std::uint32_t kFieldBorder = 0xEEBAA6;
inline constexpr std::uint32_t kBandBlue = 0xE19373;
inline constexpr std::uint32_t kDropButton = 0xFFD5D5;

// Messages of the reminders window and to the main frame.
enum ReminderWindowMessage : int {
  UM_REMINDERS_WINDOW_CLOSED = 0x8B0,
  UM_ALARM_DISMISSED = 0x8B2,
  UM_REFRESH_REMINDERS = 0x8B3,
  UM_RELOAD_REMINDER_LIST = 0x8B4,
  UM_OPEN_REMINDER_ROW = 0x8B5,
};

constexpr QEvent::Type eventTypeOf(ReminderWindowMessage message) { return static_cast<QEvent::Type>(int{message}); }

void postReminderMessage(QObject* target, ReminderWindowMessage message, std::intptr_t wParam = 0,
                         std::intptr_t lParam = 0);

// The bold label font: the kit's dialog font with weight 600.
QFont boldLabelFont();
// A rectangle given in dialog units of the dialog font, in pixels.
QRect dialogUnits(int x, int y, int width, int height);
// The widget, placed at the geometry.
template <typename T>
T* placed(T* widget, const QRect& geometry) {
  widget->setGeometry(geometry);
  return widget;
}
// The locale the reminder windows show dates in (English month and day names).
QLocale reminderDateLocale();

// A message box owned by the reminder windows, captioned "Quorix".
platform::MessageBoxAnswer showReminderBox(const std::string& text,
                                           platform::MessageBoxButtons buttons = platform::MessageBoxButtons::Ok);

// Runs a dialog modally and returns its result (QDialog::Accepted or
// Rejected). Tests install their own runner.
using DialogRunner = std::function<int(QDialog&)>;
int runDialog(QDialog& dialog);
void setDialogRunner(DialogRunner runner);

}  // namespace quorix::reminders::windows
