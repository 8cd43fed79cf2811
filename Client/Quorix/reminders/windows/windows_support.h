// What the reminder windows share: their colours, dialog-unit geometry, the
// messages they post to each other, their message boxes and the one place
// that runs a dialog modally (tests replace it to drive dialogs without a
// nested event loop).
#pragma once

#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QRect>
#include <QWidget>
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

// Messages of the reminders window, as posted events of these types.
enum ReminderWindowMessage : int {
  UM_REFRESH_REMINDERS = 0x8B3,
  UM_RELOAD_REMINDER_LIST = 0x8B4,
  UM_OPEN_REMINDER_ROW = 0x8B5,
};

// Each message travels as an event whose type is its number (inside Qt's
// user range).
constexpr QEvent::Type eventTypeOf(ReminderWindowMessage message) { return static_cast<QEvent::Type>(int{message}); }

class ReminderWindowEvent : public QEvent {
 public:
  ReminderWindowEvent(ReminderWindowMessage message, std::intptr_t wParam = 0, std::intptr_t lParam = 0)
      : QEvent(eventTypeOf(message)), message_(message), wParam_(wParam),
        lParam_(lParam) {}
  ReminderWindowMessage message() const { return message_; }
  std::intptr_t wParam() const { return wParam_; }
  std::intptr_t lParam() const { return lParam_; }

 private:
  ReminderWindowMessage message_;
  std::intptr_t wParam_;
  std::intptr_t lParam_;
};

void postReminderMessage(QObject* target, ReminderWindowMessage message, std::intptr_t wParam = 0);

// "MS Sans Serif" 8 points (the nearest face the desktop has), the font
// every dialog of the reminders is laid out in.
QFont dialogFont();
// The bold label font: the dialog font with weight 600.
QFont boldLabelFont();
// A rectangle given in dialog units of the dialog font, in pixels.
QRect dialogUnits(int x, int y, int width, int height);

// Colours a dialog the client's way: light background, purple fields,
// blue labels.
void applyDialogColours(QWidget* dialog);

// A message box owned by the reminder windows, captioned "Quorix".
platform::MessageBoxAnswer showReminderBox(const std::string& text,
                                           platform::MessageBoxButtons buttons = platform::MessageBoxButtons::Ok);

// Runs a dialog modally and returns its result (QDialog::Accepted or
// Rejected). Tests install their own runner.
using DialogRunner = std::function<int(QDialog&)>;
int runDialog(QDialog& dialog);
void setDialogRunner(DialogRunner runner);

}  // namespace quorix::reminders::windows
