#include "Client/Quorix/history/newspaper_picture.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace quorix::client {

QImage drawNewspaperPicture() {
  constexpr int kWidth = 160;
  constexpr int kHeight = 300;
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(QColor(0, 0, 255));  // outside the shape
  QPainter p(&image);
  // The sheet, its right edge torn in a few teeth.
  QPainterPath sheet;
  sheet.moveTo(2, 2);
  sheet.lineTo(kWidth - 3, 2);
  for (int y = 2; y < kHeight - 3; y += 24) {
    sheet.lineTo(kWidth - 3, y + 12);
    sheet.lineTo(kWidth - 6, std::min(y + 24, kHeight - 3));
  }
  sheet.lineTo(kWidth - 3, kHeight - 3);
  sheet.lineTo(2, kHeight - 3);
  sheet.closeSubpath();
  p.setPen(QPen(QColor(0x70, 0x68, 0x60), 1));
  p.setBrush(QColor(0xEB, 0xDB, 0xDF));
  p.drawPath(sheet);
  // The masthead over the heading pane.
  QFont masthead("Times New Roman");
  masthead.setPixelSize(24);
  masthead.setBold(true);
  masthead.setItalic(true);
  p.setFont(masthead);
  p.setPen(QColor(0x20, 0x18, 0x18));
  p.drawText(QRect(4, 6, kWidth - 12, 30), Qt::AlignHCenter | Qt::AlignVCenter, "Chronivo");
  p.drawLine(8, 38, kWidth - 10, 38);
  p.drawLine(8, 41, kWidth - 10, 41);
  QFont small("Times New Roman");
  small.setPixelSize(8);
  p.setFont(small);
  p.drawText(QRect(8, 41, kWidth - 18, 10), Qt::AlignHCenter | Qt::AlignVCenter, "history of the day");
  p.drawLine(8, 95, kWidth - 10, 95);
  return image;
}

bool writeNewspaperPicture(const QString& path) { return drawNewspaperPicture().save(path, "BMP"); }

}  // namespace quorix::client
