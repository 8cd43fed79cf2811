#include "Client/Quorix/reminders/windows/windows_support.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPalette>
#include <cmath>

#include "Client/Quorix/widgets/colorref.h"

namespace quorix::reminders::windows {

namespace {

DialogRunner& runner() {
  static DialogRunner current;
  return current;
}

}  // namespace

void postReminderMessage(QObject* target, ReminderWindowMessage message, std::intptr_t wParam) {
  if (target != nullptr) QCoreApplication::postEvent(target, new ReminderWindowEvent(message, wParam));
}

QFont dialogFont() {
  QFont font("MS Sans Serif");
  font.setPointSize(8);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QFont boldLabelFont() {
  QFont font = dialogFont();
  font.setWeight(QFont::DemiBold);
  return font;
}

QRect dialogUnits(int x, int y, int width, int height) {
  // A dialog unit is a quarter of the font's average character width across
  // and an eighth of its height down.
  const QFontMetrics metrics(dialogFont());
  const double across = metrics.horizontalAdvance(
                            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                        52.0 / 4.0;
  const double down = metrics.height() / 8.0;
  return QRect(static_cast<int>(std::lround(x * across)), static_cast<int>(std::lround(y * down)),
               static_cast<int>(std::lround(width * across)), static_cast<int>(std::lround(height * down)));
}

void applyDialogColours(QWidget* dialog) {
  QPalette palette = dialog->palette();
  palette.setColor(QPalette::Window, widgets::colorRef(kDialogBackground));
  palette.setColor(QPalette::WindowText, widgets::colorRef(kLabelText));
  palette.setColor(QPalette::Base, widgets::colorRef(kFieldBackground));
  palette.setColor(QPalette::Text, widgets::colorRef(kFieldText));
  palette.setColor(QPalette::Button, widgets::colorRef(kFieldBackground));
  palette.setColor(QPalette::ButtonText, widgets::colorRef(kFieldText));
  dialog->setPalette(palette);
  dialog->setAutoFillBackground(true);
  dialog->setFont(dialogFont());
}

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
