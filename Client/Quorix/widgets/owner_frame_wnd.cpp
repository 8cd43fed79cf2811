#include "Client/Quorix/widgets/owner_frame_wnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/gdi_drawing.h"
#include "Client/Quorix/widgets/window_message.h"

namespace quorix::widgets {
namespace {

constexpr std::uint32_t kFrameBlue = 0xE39976;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kTint = 0xF7D3C6;
constexpr int kEndGradientWidth = 90;

struct CaptionButton {
  OwnerFrameButton button;
  int bitmapId;
  int offset;  // from the right edge of the caption, inside the frame
};

constexpr CaptionButton kButtons[] = {{OwnerFrameButton::Close, IDB_CAPTION_CLOSE, 20},
                                      {OwnerFrameButton::Maximize, IDB_CAPTION_MAXIMIZE, 40},
                                      {OwnerFrameButton::Minimize, IDB_CAPTION_MINIMIZE, 60}};

}  // namespace

void PaintOwnerFrame(QPainter& dc, QSize window, const QString& title, const CaptionMetrics& m) {
  const int W = window.width(), Hh = window.height();
  const int c = m.c, fx = m.fx, fy = m.fy;
  fillRectXYWH(dc, 0, 0, W, fy, kFrameBlue);
  fillRectXYWH(dc, 0, Hh - fy, W, fy, kFrameBlue);
  fillRectXYWH(dc, 0, fy, fx, Hh - 2 * fy, kFrameBlue);
  fillRectXYWH(dc, W - fx, fy, fx, Hh - 2 * fy, kFrameBlue);

  const QImage end = DrawHorzGradient(kEndGradientWidth, c + fy, kWhite, kTint);
  if (!end.isNull()) dc.drawImage(QPoint(W - fx - kEndGradientWidth, fy), end);
  const QImage main = DrawHorzGradient(W - 2 * fx - kEndGradientWidth, c + fy, kFrameBlue, kWhite);
  if (!main.isNull()) dc.drawImage(QPoint(fx, fy), main);

  // The title ends where the minimise button begins, so a long title never
  // runs under the buttons.
  drawCaptionTitle(dc, QRect(QPoint(fx + 2, fy + fy / 2), QPoint(W - fx - 60 - 1, c + fy - 1)), title, kWhite);

  for (const CaptionButton& b : kButtons) drawCaptionButton(dc, b.bitmapId, QPoint(W - fx - b.offset, fy));
}

OwnerFrameButton OwnerFrameButtonAt(QPoint point, int windowWidth, const CaptionMetrics& m) {
  for (const CaptionButton& b : kButtons) {
    QRegion shape;
    if (!captionButtonRegion(b.bitmapId, QPoint(windowWidth - m.fx - b.offset, m.fy), shape)) continue;
    if (shape.contains(point)) return b.button;
  }
  return OwnerFrameButton::None;
}

COwnerFrameWnd::COwnerFrameWnd(QWidget* parent) : QMainWindow(parent, Qt::Window | Qt::FramelessWindowHint) {
  const CaptionMetrics m = frameCaptionMetrics();
  setContentsMargins(m.fx, m.c + 2 * m.fy, m.fx, m.fy);
  setMouseTracking(true);
}

void COwnerFrameWnd::SetCloseNotify(QObject* owner, int message) {
  notifyOwner_ = owner;
  notifyMessage_ = message;
}

void COwnerFrameWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ++nonClientPaints_;
  PaintOwnerFrame(painter, size(), windowTitle(), frameCaptionMetrics());
}

void COwnerFrameWnd::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  switch (event->type()) {
    case QEvent::ActivationChange:
    case QEvent::WindowTitleChange:
    case QEvent::WindowStateChange: update(); break;
    default: break;
  }
}

void COwnerFrameWnd::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  update();
}

void COwnerFrameWnd::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  update();
}

Qt::Edges COwnerFrameWnd::frameEdgesAt(QPoint p) const {
  if (isMaximized()) return {};
  const CaptionMetrics m = frameCaptionMetrics();
  Qt::Edges edges;
  if (p.x() < m.fx) edges |= Qt::LeftEdge;
  if (p.x() >= width() - m.fx) edges |= Qt::RightEdge;
  if (p.y() < m.fy) edges |= Qt::TopEdge;
  if (p.y() >= height() - m.fy) edges |= Qt::BottomEdge;
  return edges;
}

void COwnerFrameWnd::mouseMoveEvent(QMouseEvent* event) {
  if (drag_.move(this, event)) return;
  const Qt::Edges edges = frameEdgesAt(event->position().toPoint());
  if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge)) {
    setCursor(Qt::SizeFDiagCursor);
  } else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge)) {
    setCursor(Qt::SizeBDiagCursor);
  } else if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
    setCursor(Qt::SizeHorCursor);
  } else if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
    setCursor(Qt::SizeVerCursor);
  } else {
    unsetCursor();
  }
  QMainWindow::mouseMoveEvent(event);
}

void COwnerFrameWnd::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() != Qt::LeftButton || contentsRect().contains(point)) {
    QMainWindow::mousePressEvent(event);
    return;
  }
  event->accept();
  const OwnerFrameButton button = OwnerFrameButtonAt(point, width(), frameCaptionMetrics());
  if (button != OwnerFrameButton::None) {
    onCaptionButton(button);
    return;
  }
  // The frame's own handling of a press outside the buttons: dragged, the
  // borders resize the window and the caption moves it.
  drag_.press(event->globalPosition().toPoint(), frameEdgesAt(point));
}

void COwnerFrameWnd::mouseReleaseEvent(QMouseEvent* event) {
  drag_.release();
  QMainWindow::mouseReleaseEvent(event);
}

void COwnerFrameWnd::onCaptionButton(OwnerFrameButton button) {
  switch (button) {
    case OwnerFrameButton::Close:
      if (notifyOwner_ != nullptr && notifyMessage_ != 0) {
        postWindowMessage(notifyOwner_, notifyMessage_, SC_CLOSE, 0);
      } else {
        hide();
        deleteLater();
      }
      break;
    case OwnerFrameButton::Maximize:
      if (isMaximized()) {
        showNormal();
      } else {
        showMaximized();
      }
      break;
    case OwnerFrameButton::Minimize: showMinimized(); break;
    case OwnerFrameButton::None: break;
  }
}

}  // namespace quorix::widgets
