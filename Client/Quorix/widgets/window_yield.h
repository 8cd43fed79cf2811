// Windows that stay above the others (a note kept on top, the history
// window) step down among them while the user works in another window of
// the program, so that the window asked for is not hidden under them; they
// are above the others again once that window is no longer active (another
// program's is, or the window itself). A menu or a tip opened over a window
// changes nothing, nor does a dialog or box that stands on the window
// itself.
#pragma once

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace quorix::widgets {

// A menu or a tip: the windows stay where they are while it shows.
inline bool passesOver(const QWindow* active) {
  return active != nullptr && (active->type() == Qt::Popup || active->type() == Qt::ToolTip);
}

// True when `active` is the window itself or stands on it: a dialog or box
// it opened (or one that dialog opened in turn).
inline bool isOrStandsOn(const QWindow* active, const QWindow* own) {
  if (own == nullptr) return false;
  for (const QWindow* window = active; window != nullptr; window = window->transientParent()) {
    if (window == own) return true;
  }
  return false;
}

// True when a window that stays on top (own) steps down while `active` is
// the program's active window (not a menu or a tip, see passesOver).
inline bool yieldsTo(const QWindow* own, const QWindow* active) {
  return active != nullptr && !isOrStandsOn(active, own);
}

// Sets or clears the window's own stay-on-top flag, without making the
// window anew (the widget's flags are left as they are).
inline void keepWindowAbove(QWindow* window, bool above) {
  if (window == nullptr) return;
  if (window->flags().testFlag(Qt::WindowStaysOnTopHint) != above) window->setFlag(Qt::WindowStaysOnTopHint, above);
}

// While a dialog or box closes, the window system hands the keyboard about
// for a moment (to no window, or to another window of the program) before
// the window that opened it has it again. An active window that has not
// changed for this long is the one the user works in.
inline constexpr int kActiveWindowSettleMs = 300;

// Calls follow with the program's active window (null: another program's)
// once it has settled after a change, for as long as context lives.
inline void followActiveWindow(QObject* context, std::function<void(QWindow* active)> follow) {
  auto* settle = new QTimer(context);
  settle->setSingleShot(true);
  settle->setInterval(kActiveWindowSettleMs);
  QObject::connect(settle, &QTimer::timeout, context, [follow] { follow(QGuiApplication::focusWindow()); });
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, settle, [settle] { settle->start(); });
}

}  // namespace quorix::widgets
