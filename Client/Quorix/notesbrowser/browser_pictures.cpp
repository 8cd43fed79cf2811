#include "Client/Quorix/notesbrowser/browser_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include "Client/Quorix/widgets/colorref.h"

namespace quorix::client::notesbrowser {

namespace {

void drawFolder(QPainter& p, const QColor& colour) {
  p.setPen(QPen(QColor(0x80, 0x60, 0x10), 1));
  p.setBrush(colour);
  QPainterPath folder;
  folder.moveTo(1.5, 4.5);
  folder.lineTo(6, 4.5);
  folder.lineTo(7.5, 6);
  folder.lineTo(14.5, 6);
  folder.lineTo(14.5, 13.5);
  folder.lineTo(1.5, 13.5);
  folder.closeSubpath();
  p.drawPath(folder);
}

void drawArrow(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
  p.setPen(QPen(colour, 2));
  p.drawLine(from, to);
  const QPointF d = (to - from) / 3;
  p.drawLine(to, to - d + QPointF(-d.y(), d.x()) * 0.7);
  p.drawLine(to, to - d - QPointF(-d.y(), d.x()) * 0.7);
}

}  // namespace

QImage folderPicture(int id) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(QColor(0xBF, 0xBF, 0xBF));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (id) {
    case IDB_FOLDER_INBOX:
      drawFolder(p, QColor(0xF8, 0xD8, 0x70));
      drawArrow(p, {8, 1}, {8, 10}, QColor(0x10, 0x70, 0x10));
      break;
    case IDB_FOLDER_DRAFT:
      drawFolder(p, QColor(0xF8, 0xD8, 0x70));
      p.setPen(QPen(QColor(0x30, 0x30, 0xA0), 2));
      p.drawLine(QPointF(5, 12), QPointF(12, 5));
      break;
    case IDB_FOLDER_SENT:
      drawFolder(p, QColor(0xF8, 0xD8, 0x70));
      drawArrow(p, {3, 9.5}, {13, 9.5}, QColor(0xC0, 0x40, 0x00));
      break;
    case IDB_FOLDER_TRASH:
      p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
      p.setBrush(QColor(0xA0, 0xA0, 0xA0));
      p.drawRect(QRectF(4.5, 4.5, 7, 10));
      p.drawLine(QPointF(3, 3.5), QPointF(13, 3.5));
      break;
    case IDB_MOVE_TO:
      drawFolder(p, QColor(0xF8, 0xD8, 0x70));
      drawArrow(p, {2, 2}, {10, 10}, QColor(0x20, 0x40, 0xC0));
      break;
    default: drawFolder(p, QColor(0xF8, 0xE0, 0x90)); break;
  }
  return image;
}

QImage treeBackground() {
  QImage image(187, 120, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Three faint notes leaning on each other in the corner.
  const QColor colours[] = {QColor(0xF4, 0xF0, 0xD8), QColor(0xE8, 0xF4, 0xE8), QColor(0xF4, 0xE8, 0xF0)};
  for (int i = 0; i < 3; ++i) {
    p.save();
    p.translate(30 + i * 40, 40 + i * 8);
    p.rotate(-12 + i * 10);
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
    p.setBrush(colours[i]);
    p.drawRect(QRectF(0, 0, 60, 56));
    p.setPen(QPen(QColor(0xEC, 0xEC, 0xEC), 1));
    for (int y = 16; y < 52; y += 8) p.drawLine(6, y, 54, y);
    p.restore();
  }
  return image;
}

QImage buttonPicture(int kind, int look) {
  QImage image(34, 32, QImage::Format_RGB32);
  image.fill(widgets::colorRef(kButtonKey));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor face = look == 1 ? QColor(0xFF, 0xF6, 0xE8) : look == 2 ? QColor(0xE6, 0xC8, 0xA0) : QColor(0xF8, 0xE8, 0xD0);
  p.setPen(QPen(QColor(0x73, 0x93, 0xE1), 1.5));
  p.setBrush(face);
  p.drawRoundedRect(QRectF(1.5, 1.5, 31, 29), 8, 8);
  const QPointF shift = look == 2 ? QPointF(1, 1) : QPointF(0, 0);
  p.translate(shift + QPointF(9, 8));
  switch (kind) {
    case 342: case 345: case 348:
      drawFolder(p, QColor(0xF8, 0xD8, 0x70));
      if (kind == 342) {
        p.setPen(QPen(QColor(0x10, 0x80, 0x10), 2));
        p.drawLine(QPointF(11, 0), QPointF(11, 6));
        p.drawLine(QPointF(8, 3), QPointF(14, 3));
      } else if (kind == 345) {
        p.setPen(QPen(QColor(0x30, 0x30, 0xA0), 2));
        p.drawLine(QPointF(6, 12), QPointF(14, 4));
      } else {
        p.setPen(QPen(QColor(0xC0, 0x10, 0x10), 2));
        p.drawLine(QPointF(5, 6), QPointF(12, 13));
        p.drawLine(QPointF(12, 6), QPointF(5, 13));
      }
      break;
    case 361:
      p.setPen(QPen(QColor(0xC0, 0x10, 0x10), 2.5));
      p.drawLine(QPointF(3, 3), QPointF(13, 13));
      p.drawLine(QPointF(13, 3), QPointF(3, 13));
      break;
    default: {
      p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
      p.setBrush(QColor(0xFF, 0xFF, 0xF0));
      p.drawRect(QRectF(0.5, 3.5, 15, 10));
      p.drawLine(QPointF(0.5, 3.5), QPointF(8, 9));
      p.drawLine(QPointF(15.5, 3.5), QPointF(8, 9));
      if (kind == 397 || kind == 400) drawArrow(p, {14, 15}, {4, 15}, QColor(0xC0, 0x40, 0x00));
      if (kind == 400) drawArrow(p, {14, 1}, {6, 1}, QColor(0xC0, 0x40, 0x00));
      if (kind == 403) drawArrow(p, {2, 15}, {12, 15}, QColor(0x10, 0x80, 0x10));
      break;
    }
  }
  return image;
}

}  // namespace quorix::client::notesbrowser
