// Moving and sizing a window by its own painted caption and borders. A press
// there only arms the drag: the window manager is asked to move (or size)
// the window once the pointer, held down, has gone the drag distance. A
// press and release in place is a click, which leaves the window where it
// is, active and raised; asked at the press, the window manager would start
// a move that a quick click has already ended, and keep the window (and
// the keyboard) until the next click.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace quorix::widgets {

class CaptionDrag {
 public:
  // A left press at the point (global) of the caption (no edges) or of the
  // borders (the edges under it).
  void press(const QPoint& globalPos, Qt::Edges edges = {}) {
    armed_ = true;
    start_ = globalPos;
    edges_ = edges;
  }
  // A move of the pointer over the window: true when the window manager
  // has taken over the move or the sizing.
  bool move(QWidget* window, const QMouseEvent* event) {
    if (!armed_) return false;
    if (!event->buttons().testFlag(Qt::LeftButton)) {
      armed_ = false;
      return false;
    }
    if ((event->globalPosition().toPoint() - start_).manhattanLength() < QApplication::startDragDistance()) {
      return false;
    }
    armed_ = false;
    QWindow* handle = window->windowHandle();
    if (handle == nullptr || !window->isVisible()) return false;
    return edges_ != Qt::Edges() ? handle->startSystemResize(edges_) : handle->startSystemMove();
  }
  void release() { armed_ = false; }
  bool armed() const { return armed_; }

 private:
  bool armed_ = false;
  QPoint start_;
  Qt::Edges edges_;
};

}  // namespace quorix::widgets
