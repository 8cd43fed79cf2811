// A window message between the kit's windows and their owners, as a Qt
// event: its type is the message's number (above QEvent::User), and it carries
// the message's two parameters. Posted events are delivered on the receiver's
// thread and freed by Qt after delivery.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <cstdint>

namespace quorix::widgets {

// System command of a close request (the wParam of a close report).
inline constexpr std::intptr_t SC_CLOSE = 0xF060;

class WindowMessageEvent : public QEvent {
 public:
  WindowMessageEvent(int message, std::intptr_t wParam, std::intptr_t lParam)
      : QEvent(static_cast<QEvent::Type>(message)), wParam_(wParam), lParam_(lParam) {}

  int message() const { return static_cast<int>(type()); }
  std::intptr_t wParam() const { return wParam_; }
  std::intptr_t lParam() const { return lParam_; }

 private:
  std::intptr_t wParam_;
  std::intptr_t lParam_;
};

// Posts the message to the receiver; nothing for a null receiver or a number
// outside Qt's user range.
inline void postWindowMessage(QObject* receiver, int message, std::intptr_t wParam, std::intptr_t lParam) {
  if (receiver == nullptr || message <= QEvent::User || message > QEvent::MaxUser) return;
  QCoreApplication::postEvent(receiver, new WindowMessageEvent(message, wParam, lParam));
}

}  // namespace quorix::widgets
