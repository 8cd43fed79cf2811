#include "Client/Quorix/app/display_events_at_end.h"

#include <QCoreApplication>

namespace quorix::client {

void CDisplayEventsAtEnd::dropFromNowOn() {
  if (installed_ || QCoreApplication::instance() == nullptr) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
  installed_ = true;
}

bool CDisplayEventsAtEnd::nativeEventFilter(const QByteArray&, void*, qintptr*) { return true; }

}  // namespace quorix::client
