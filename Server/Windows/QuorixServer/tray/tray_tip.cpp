#include "Server/Windows/QuorixServer/tray/tray_tip.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>

namespace quorix::server::tray {

namespace {

// The pointer's own size: the tip keeps clear of it.
constexpr int kPointerOffset = 16;

}  // namespace

TrayTip::TrayTip(QWidget* owner) : QLabel(owner, Qt::ToolTip | Qt::BypassGraphicsProxyWidget) {
  // Looks like the desktop's tool tips.
  setPalette(QToolTip::palette());
  setFont(QToolTip::font());
  setForegroundRole(QPalette::ToolTipText);
  setBackgroundRole(QPalette::ToolTipBase);
  setAutoFillBackground(true);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setMargin(4);
  setTextFormat(Qt::PlainText);
  hideTimer_.setSingleShot(true);
  hideTimer_.setInterval(kShownForMs);
  connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void TrayTip::showAt(const QPoint& point, const QString& text) {
  setText(text);
  adjustSize();
  // Below and right of the pointer, unless that leaves the screen (a tray
  // at the bottom or the right edge): then above it, or left of it.
  QRect place(point + QPoint(kPointerOffset / 2, kPointerOffset), size());
  if (const QScreen* screen = QGuiApplication::screenAt(point)) {
    const QRect area = screen->availableGeometry();
    if (place.bottom() > area.bottom()) place.moveBottom(point.y() - kPointerOffset / 2);
    if (place.right() > area.right()) place.moveRight(area.right());
    if (place.left() < area.left()) place.moveLeft(area.left());
    if (place.top() < area.top()) place.moveTop(area.top());
  }
  move(place.topLeft());
  show();
  raise();
  hideTimer_.start();
}

}  // namespace quorix::server::tray
