// COwnerFrameWnd: a frame window that paints its whole frame itself: a flat
// blue border, a caption band in two gradients (blue to white, then white to
// a light blue tint at the right end), a white Verdana title and three round
// caption buttons (close, maximise/restore, minimise) that answer only inside
// their circles. The notes browser and the reminders window derive from it.
//
// A click on the close button destroys the frame, unless the owner asked to
// be told instead (SetCloseNotify): then the frame posts the owner's message
// with wParam SC_CLOSE and lParam 0 and stays open, and the owner decides.
//
// The client area (the contents rectangle, where the central widget goes)
// starts at (fx, c + 2·fy) and leaves fx at the sides and fy at the bottom.
#pragma once

#include "Client/Quorix/widgets/caption_drag.h"
#include <QMainWindow>
#include <QPointer>

#include "Client/Quorix/widgets/dialog_painting.h"

namespace quorix::widgets {

enum class OwnerFrameButton { None, Close, Maximize, Minimize };

// Paints the frame, gradients, title and caption buttons of a window of the
// given size, in window coordinates.
void PaintOwnerFrame(QPainter& dc, QSize window, const QString& title, const CaptionMetrics& m);

// The caption button whose circle holds the point (window coordinates),
// testing close, maximise and minimise in this order.
OwnerFrameButton OwnerFrameButtonAt(QPoint pointInWindow, int windowWidth, const CaptionMetrics& m);

class COwnerFrameWnd : public QMainWindow {
  Q_OBJECT
 public:
  explicit COwnerFrameWnd(QWidget* parent = nullptr);

  // From now on the close button posts `message` (a number above
  // QEvent::User) to `owner` instead of destroying the frame. A null owner or
  // message 0 restores the destroying close button.
  void SetCloseNotify(QObject* owner, int message);

  // Non-client painting passes (tests: the caption is repainted after a
  // resize, a move and an activation change).
  int nonClientPaints() const { return nonClientPaints_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Qt::Edges frameEdgesAt(QPoint point) const;
  void onCaptionButton(OwnerFrameButton button);

  QPointer<QObject> notifyOwner_;
  int notifyMessage_ = 0;
  int nonClientPaints_ = 0;
  CaptionDrag drag_;
};

}  // namespace quorix::widgets
