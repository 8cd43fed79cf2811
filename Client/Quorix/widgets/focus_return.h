// Gives a window the keyboard back once a dialog it opened has closed. When
// a dialog goes, the window manager gives the focus to the window it last
// gave it to, or to none, which is not always the window that opened the
// dialog: the text typed next would go elsewhere, or nowhere.
#pragma once

#include <QPointer>
#include <QWidget>

namespace quorix::widgets {

// Raises the window and asks the window manager to give it the keyboard.
// Nothing happens when the window is gone or no longer shown.
inline void bringToFront(QWidget* window) {
  if (window == nullptr || !window->isVisible()) return;
  window->raise();
  window->activateWindow();
}

// Activates the widget's window (raised) and puts the focus back in the
// widget. Nothing happens when the widget is gone or no longer shown.
inline void returnFocusTo(QWidget* widget) {
  if (widget == nullptr || !widget->isVisible()) return;
  bringToFront(widget->window());
  widget->setFocus(Qt::ActiveWindowFocusReason);
}

// Returns the focus to the widget when it goes out of scope, however the
// dialog ended.
class FocusReturn {
 public:
  explicit FocusReturn(QWidget* widget) : widget_(widget) {}
  ~FocusReturn() { returnFocusTo(widget_); }
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

 private:
  QPointer<QWidget> widget_;
};

}  // namespace quorix::widgets
