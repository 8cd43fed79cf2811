// The display's events once the program is ending. A window manager that
// was busy with many note windows can leave a long queue of changes and
// exposures behind (each one asks the display a question of its own), and
// a hundred windows can have their repaints waiting: followed one by one,
// they hold the end back by the better part of a second on a busy desktop.
// Timers due meanwhile (notes that step down among the other windows, one
// question to the display each) would do the same. From the moment the end
// is asked for (from any thread: the signal that asks for it is taken on a
// thread of its own, while the window thread may still be working through
// that queue), the display's events are dropped unhandled, no window is
// repainted and no timer runs. What a person typed is still taken: the
// keys, the clicks and the focus changes that came before the end.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <atomic>

namespace quorix::client {

class CDisplayEventsAtEnd : public QObject, public QAbstractNativeEventFilter {
 public:
  // Watches the application's events from now on (on the window thread,
  // once the application exists); nothing is dropped yet.
  void install();
  // From now on the display's events are dropped, no window is repainted
  // and no timer runs. Any thread may call it.
  void dropFromNowOn() { ending_.store(true, std::memory_order_relaxed); }
  bool ending() const { return ending_.load(std::memory_order_relaxed); }

  // A display event: true when it is dropped.
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
  // An application event: true when it is dropped (a repaint or a timer
  // once ending).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::atomic<bool> ending_{false};
  bool installed_ = false;
};

}  // namespace quorix::client
