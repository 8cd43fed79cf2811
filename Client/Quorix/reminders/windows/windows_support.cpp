#include "Client/Quorix/reminders/windows/windows_support.h"

#include "Client/Quorix/widgets/dialog_units.h"
#include "Client/Quorix/widgets/window_message.h"

namespace quorix::reminders::windows {

namespace {

DialogRunner& runner() {
  static DialogRunner current;
  return current;
}

}  // namespace

void postReminderMessage(QObject* target, ReminderWindowMessage message, std::intptr_t wParam, std::intptr_t lParam) {
  widgets::postWindowMessage(target, message, wParam, lParam);
}

QFont boldLabelFont() {
  QFont font = widgets::dialogFont();
  font.setWeight(QFont::DemiBold);
  return font;
}

QRect dialogUnits(int x, int y, int width, int height) {
  return widgets::dialogUnitsToPixels(widgets::dialogFont(), QRect(x, y, width, height));
}

QLocale reminderDateLocale() { return QLocale(QLocale::English, QLocale::UnitedStates); }

platform::MessageBoxAnswer showReminderBox(const std::string& text, platform::MessageBoxButtons buttons) {
  client::BoxRequest box;
  box.text = text;
  box.style.buttons = buttons;
  return client::showMessage(box);
}

int runDialog(QDialog& dialog) {
  if (runner()) return runner()(dialog);
  return dialog.exec();
}

void setDialogRunner(DialogRunner next) { runner() = std::move(next); }

}  // namespace quorix::reminders::windows
