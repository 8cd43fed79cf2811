#include "Client/Quorix/app/splash_window.h"

#include <QKeyEvent>
#include <QPainter>

#include "Client/Quorix/widgets/bitmaps.h"

namespace quorix::client {

CSplashDlg::CSplashDlg(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setFixedSize(widgets::bitmapSize(widgets::IDB_SPLASH));
}

void CSplashDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, widgets::loadBitmap(widgets::IDB_SPLASH));
}

void CSplashDlg::mousePressEvent(QMouseEvent* event) { event->accept(); }

void CSplashDlg::keyPressEvent(QKeyEvent* event) { event->accept(); }

}  // namespace quorix::client
