// The display's events once the program is ending: none is handled any
// more. A window manager that was busy with many note windows can leave a
// long queue of changes and exposures behind, and the last turn of the
// event loop would follow every one of them (each asks the display a
// question of its own) before the program may end.
#pragma once

#include <QAbstractNativeEventFilter>

namespace quorix::client {

class CDisplayEventsAtEnd : public QAbstractNativeEventFilter {
 public:
  // From now on every event of the display is dropped unhandled.
  void dropFromNowOn();
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  bool installed_ = false;
};

}  // namespace quorix::client
