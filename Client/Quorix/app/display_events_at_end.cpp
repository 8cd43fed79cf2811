#include "Client/Quorix/app/display_events_at_end.h"

#include <QCoreApplication>
#include <QEvent>

#include "Platform/desktop/display_input_events.h"

namespace quorix::client {

void CDisplayEventsAtEnd::install() {
  if (installed_ || QCoreApplication::instance() == nullptr) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
  QCoreApplication::instance()->installEventFilter(this);
  installed_ = true;
}

bool CDisplayEventsAtEnd::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (!ending() || message == nullptr) return false;
  if (eventType != "xcb_generic_event_t") return true;
  return !platform::isPersonsInputEvent(message);
}

bool CDisplayEventsAtEnd::eventFilter(QObject*, QEvent* event) {
  if (!ending()) return false;
  switch (event->type()) {
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Paint:
    case QEvent::Timer:
      return true;
    default:
      return false;
  }
}

}  // namespace quorix::client
