#include "Server/Windows/QuorixServer/tray/tray_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "Server/Windows/QuorixServer/core/tray_icon.h"

namespace quorix::server::tray {

namespace {

// A rounded square in the state's colour with a white "Q".
QPixmap iconPixmap(int size, const QColor& fill) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal margin = size / 16.0;
  QPainterPath body;
  body.addRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin), size / 5.0, size / 5.0);
  painter.fillPath(body, fill);
  painter.setPen(QPen(fill.darker(150), size / 16.0));
  painter.drawPath(body);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(size * 5 / 8);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, "Q");
  return pixmap;
}

}  // namespace

QIcon trayIconPicture(int icon) {
  const QColor fill = icon == kIconReady ? QColor(0x21, 0x5D, 0xC6) : QColor(0x9A, 0x9A, 0x9A);
  QIcon picture;
  for (int size : {16, 22, 24, 32, 48, 64}) picture.addPixmap(iconPixmap(size, fill));
  return picture;
}

QPixmap aboutBanner(int width, int height) {
  QPixmap pixmap(width, height);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient band(0, 0, width, 0);
  band.setColorAt(0, QColor(0x21, 0x5D, 0xC6));
  band.setColorAt(1, QColor(0xD6, 0xDF, 0xF7));
  painter.fillRect(pixmap.rect(), band);
  const QPixmap icon = iconPixmap(height * 3 / 4, QColor(0x21, 0x5D, 0xC6));
  painter.drawPixmap(height / 8, height / 8, icon);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(height * 2 / 5);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(height, 0, width - height, height), Qt::AlignVCenter | Qt::AlignLeft, "Quorix Server");
  return pixmap;
}

}  // namespace quorix::server::tray
