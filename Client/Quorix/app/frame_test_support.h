// What the window tests of the main frame share: choosing from the tray menu
// as a person does (a right click on the tray icon, then the keyboard on the
// menu that opens), and message boxes shown as real windows, answered by
// clicks on their buttons.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Client/Quorix/widgets/frame_events.h"
#include "Client/Quorix/app/main_frame.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/owner_menu.h"
#include "Client/Quorix/widgets/qt_test_wait.h"

namespace quorix::client::testing {

// The tray's right click reaches the frame as UM_TRAYNOTIFY; the entry is
// then reached with the Down key and chosen with Return. True when the
// entry was chosen (its command has run when this returns, unless it ended
// the program's event loops).
inline bool chooseFromTrayMenu(CMainFrame& frame, unsigned commandId) {
  bool chosen = false;
  bool shown = false;
  QTimer chooser;
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<widgets::COwnerMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || shown) return;
    shown = true;
    for (qsizetype step = 0; step <= 2 * menu->actions().size(); ++step) {
      QTest::keyClick(menu, Qt::Key_Down);
      const QAction* active = menu->activeAction();
      if (active != nullptr && active->data().toUInt() == commandId) {
        chosen = true;
        QTest::keyClick(menu, Qt::Key_Return);
        return;
      }
    }
    QTest::keyClick(menu, Qt::Key_Escape);
  });
  chooser.start(10);
  QCoreApplication::postEvent(&frame, new PrivateMessageEvent(PrivateMessage::UM_TRAYNOTIFY, kTrayIconId,
                                                              WM_RBUTTONUP));
  widgets::eventuallyInEventLoop([&] { return shown && QApplication::activePopupWidget() == nullptr; }, 10'000);
  return chosen;
}

// Shows every box that asks a question (Yes and No, OK and Cancel) as a
// QMessageBox, modal, as the program does on a desktop; boxes that only
// tell are recorded and answered OK at once. The texts of all are kept.
class BoxesOnScreen : public platform::MessageBoxPresenter {
 public:
  BoxesOnScreen() { setMessageBoxPresenter(this); }
  ~BoxesOnScreen() override { setMessageBoxPresenter(nullptr); }

  platform::MessageBoxAnswer show(std::string_view text, std::string_view caption,
                                  const platform::MessageBoxStyle& style) override {
    {
      std::lock_guard lock(mutex_);
      texts.emplace_back(text);
    }
    if (style.buttons == platform::MessageBoxButtons::Ok) return platform::MessageBoxAnswer::Ok;
    QMessageBox box;
    box.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    box.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    box.setStandardButtons(style.buttons == platform::MessageBoxButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                                                : QMessageBox::Ok | QMessageBox::Cancel);
    switch (box.exec()) {
      case QMessageBox::Yes: return platform::MessageBoxAnswer::Yes;
      case QMessageBox::No: return platform::MessageBoxAnswer::No;
      case QMessageBox::Cancel: return platform::MessageBoxAnswer::Cancel;
      default: return platform::MessageBoxAnswer::Ok;
    }
  }

  std::vector<std::string> textsSoFar() {
    std::lock_guard lock(mutex_);
    return texts;
  }

  std::mutex mutex_;
  std::vector<std::string> texts;
};

// The message box that is open now, or null.
inline QMessageBox* openMessageBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// Clicks the box's button with this text as a person does.
inline bool clickBoxButton(QMessageBox& box, const QString& text) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->text().remove(QLatin1Char('&')) == text) {
      QTest::mouseClick(button, Qt::LeftButton);
      return true;
    }
  }
  return false;
}

}  // namespace quorix::client::testing
