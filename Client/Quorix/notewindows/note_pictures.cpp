#include "Client/Quorix/notewindows/note_pictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "Client/Quorix/widgets/colorref.h"

namespace quorix::client::notewindows {

namespace {

void drawEnvelope(QPainter& p, const QColor& paper) {
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
  p.setBrush(paper);
  p.drawRect(QRectF(1.5, 4.5, 13, 8));
  p.drawLine(QPointF(1.5, 4.5), QPointF(8, 9.5));
  p.drawLine(QPointF(14.5, 4.5), QPointF(8, 9.5));
}

void drawArrow(QPainter& p, qreal x, const QColor& colour) {
  QPainterPath arrow;
  arrow.moveTo(x, 6);
  arrow.lineTo(x + 5, 9.5);
  arrow.lineTo(x, 13);
  arrow.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(arrow);
}

// The faces of the smileys: how the mouth, eyes and face colour go.
void drawFace(QPainter& p, int index) {
  const QColor faces[] = {QColor(0xFF, 0xD8, 0x20), QColor(0xFF, 0xB0, 0x40), QColor(0xFF, 0xD8, 0x20),
                          QColor(0xFF, 0xE0, 0x60), QColor(0xFF, 0xD8, 0x20), QColor(0xFF, 0x60, 0x40),
                          QColor(0xFF, 0xD8, 0x20), QColor(0xFF, 0xD8, 0x20), QColor(0xA8, 0xC8, 0xFF),
                          QColor(0xFF, 0xB0, 0xC0), QColor(0xFF, 0xD8, 0x20), QColor(0xE0, 0xE0, 0xB0),
                          QColor(0xE0, 0x30, 0x30), QColor(0xFF, 0xF0, 0xA0), QColor(0xFF, 0x80, 0xA0),
                          QColor(0xFF, 0xD8, 0x20)};
  p.setPen(QPen(QColor(0x60, 0x40, 0x00), 1));
  p.setBrush(faces[index % 16]);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.setBrush(Qt::black);
  p.setPen(Qt::NoPen);
  const bool wink = index == 2;
  p.drawEllipse(QRectF(5, 5, 2, 2.5));
  if (wink) {
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(9, 6), QPointF(11, 6));
  } else {
    p.drawEllipse(QRectF(9, 5, 2, 2.5));
  }
  p.setPen(QPen(Qt::black, 1.2));
  p.setBrush(Qt::NoBrush);
  QPainterPath mouth;
  switch (index) {
    case 1:  // sad
    case 8:  // crying
      mouth.moveTo(5, 12);
      mouth.quadTo(8, 9, 11, 12);
      break;
    case 4:  // surprised
      p.drawEllipse(QRectF(6.5, 9.5, 3, 3));
      return;
    case 15:  // neutral
    case 11:  // sleepy
      mouth.moveTo(5.5, 11);
      mouth.lineTo(10.5, 11);
      break;
    case 3:  // laughing
      p.setBrush(Qt::white);
      mouth.moveTo(4.5, 9.5);
      mouth.quadTo(8, 14.5, 11.5, 9.5);
      mouth.closeSubpath();
      break;
    default:
      mouth.moveTo(4.5, 9.5);
      mouth.quadTo(8, 13.5, 11.5, 9.5);
      break;
  }
  p.drawPath(mouth);
  if (index == 8) {
    p.setPen(QPen(QColor(0x20, 0x60, 0xFF), 1));
    p.drawLine(QPointF(5, 8), QPointF(4.5, 10.5));
  }
}

void drawLetter(QPainter& p, const QString& letter, bool bold, bool italic, bool underline) {
  QFont font(QStringLiteral("Times New Roman"));
  font.setPixelSize(13);
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, letter);
}

void drawLines(QPainter& p, int alignment) {
  p.setPen(QPen(Qt::black, 1));
  const int widths[] = {12, 8, 12, 6};
  for (int i = 0; i < 4; ++i) {
    const int w = widths[i];
    const int x = alignment == 0 ? 2 : alignment == 1 ? 8 - w / 2 : 14 - w;
    p.drawLine(x, 3 + i * 3, x + w, 3 + i * 3);
  }
}

void drawPicture(QPainter& p, int id) {
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (id) {
    case IDB_SEND_IDLE: drawEnvelope(p, QColor(0xFF, 0xFF, 0xF0)); break;
    case IDB_SENDING_1:
      drawEnvelope(p, QColor(0xFF, 0xFF, 0xF0));
      drawArrow(p, 2, QColor(0x00, 0x90, 0x00));
      break;
    case IDB_SENDING_2:
      drawEnvelope(p, QColor(0xFF, 0xFF, 0xF0));
      drawArrow(p, 8, QColor(0x00, 0x90, 0x00));
      break;
    case IDB_PRIORITY_LOW: {
      QPainterPath arrow;
      arrow.moveTo(8, 14);
      arrow.lineTo(3, 8);
      arrow.lineTo(6, 8);
      arrow.lineTo(6, 2);
      arrow.lineTo(10, 2);
      arrow.lineTo(10, 8);
      arrow.lineTo(13, 8);
      arrow.closeSubpath();
      p.setPen(QPen(QColor(0x00, 0x30, 0x90), 1));
      p.setBrush(QColor(0x30, 0x70, 0xE0));
      p.drawPath(arrow);
      break;
    }
    case IDB_PRIORITY_NORMAL:
      p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
      p.setBrush(QColor(0x90, 0x90, 0x90));
      p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
      break;
    case IDB_PRIORITY_HIGH:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xE0, 0x10, 0x10));
      p.drawRect(QRectF(6.5, 1.5, 3, 9));
      p.drawEllipse(QRectF(6.5, 11.5, 3, 3));
      break;
    case IDB_CLOSE:
    case IDB_HIDE:
      p.setPen(QPen(id == IDB_CLOSE ? QColor(0x30, 0x30, 0x30) : QColor(0xC0, 0x10, 0x10), 2));
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
    case IDB_BOLD: drawLetter(p, QStringLiteral("B"), true, false, false); break;
    case IDB_ITALIC: drawLetter(p, QStringLiteral("I"), false, true, false); break;
    case IDB_UNDERLINE: drawLetter(p, QStringLiteral("U"), false, false, true); break;
    case IDB_TEXT_COLOUR:
      drawLetter(p, QStringLiteral("A"), true, false, false);
      p.fillRect(QRectF(2, 13, 12, 3), QColor(0xE0, 0x10, 0x10));
      break;
    case IDB_SMILEY_BUTTON: drawFace(p, 0); break;
    case IDB_ALIGN_LEFT: drawLines(p, 0); break;
    case IDB_ALIGN_CENTRE: drawLines(p, 1); break;
    case IDB_ALIGN_RIGHT: drawLines(p, 2); break;
    case IDB_BULLETS:
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::black);
      for (int i = 0; i < 3; ++i) p.drawEllipse(QRectF(2, 3 + i * 4, 2.5, 2.5));
      p.setPen(QPen(Qt::black, 1));
      for (int i = 0; i < 3; ++i) p.drawLine(6, 4 + i * 4, 14, 4 + i * 4);
      break;
    case IDB_INDENT_LEFT:
    case IDB_INDENT_RIGHT: {
      drawLines(p, 2);
      QPainterPath arrow;
      const bool right = id == IDB_INDENT_RIGHT;
      arrow.moveTo(right ? 5 : 1, 8);
      arrow.lineTo(right ? 1 : 5, 5);
      arrow.lineTo(right ? 1 : 5, 11);
      arrow.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x20, 0x40, 0xC0));
      p.drawPath(arrow);
      break;
    }
    case IDB_LINK:
      p.setPen(QPen(QColor(0x10, 0x30, 0xC0), 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(1.5, 5.5, 7, 5), 2.5, 2.5);
      p.drawRoundedRect(QRectF(7.5, 5.5, 7, 5), 2.5, 2.5);
      break;
    case IDB_ATTACH: {  // a paper clip
      p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.3));
      p.setBrush(Qt::NoBrush);
      QPainterPath clip;
      clip.moveTo(10, 4);
      clip.lineTo(10, 11);
      clip.arcTo(QRectF(6, 9, 4, 4), 0, -180);
      clip.lineTo(6, 3);
      clip.arcTo(QRectF(6, 1, 6, 4), 180, -180);
      clip.lineTo(12, 12);
      clip.arcTo(QRectF(4, 9, 8, 6), 0, -180);
      clip.lineTo(4, 5);
      p.drawPath(clip);
      break;
    }
    case IDB_SEND: drawArrow(p, 5, QColor(0x00, 0x90, 0x00)); break;
    case IDB_REPLY:
    case IDB_REPLY_ALL:
    case IDB_FORWARD: {
      drawEnvelope(p, QColor(0xFF, 0xFF, 0xF0));
      p.setPen(QPen(id == IDB_FORWARD ? QColor(0x00, 0x80, 0x00) : QColor(0xC0, 0x40, 0x00), 1.5));
      const qreal from = id == IDB_FORWARD ? 4 : 12;
      const qreal to = id == IDB_FORWARD ? 12 : 4;
      p.drawLine(QPointF(from, 14), QPointF(to, 14));
      p.drawLine(QPointF(to, 14), QPointF(to + (from - to) / 3, 12));
      if (id == IDB_REPLY_ALL) p.drawLine(QPointF(to + 2, 12), QPointF(to + 4, 10));
      break;
    }
    case IDB_STAY_ON_TOP:
      p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
      p.setBrush(QColor(0xE0, 0x20, 0x20));
      p.drawEllipse(QRectF(5, 1.5, 6, 6));
      p.drawLine(QPointF(8, 7.5), QPointF(8, 14));
      break;
    case IDB_SHOW_TOOLS:
      p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
      p.setBrush(QColor(0xE8, 0xE8, 0xE8));
      p.drawRect(QRectF(1.5, 9.5, 13, 5));
      p.drawText(QRectF(1, 0, 15, 10), Qt::AlignCenter, QStringLiteral("B"));
      break;
    case IDB_CUT:
      p.setPen(QPen(Qt::black, 1));
      p.drawEllipse(QRectF(2.5, 10.5, 4, 4));
      p.drawEllipse(QRectF(9.5, 10.5, 4, 4));
      p.drawLine(QPointF(5.5, 10.5), QPointF(11, 1.5));
      p.drawLine(QPointF(10.5, 10.5), QPointF(5, 1.5));
      break;
    case IDB_COPY:
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(1.5, 1.5, 8, 10));
      p.drawRect(QRectF(6.5, 4.5, 8, 10));
      break;
    case IDB_PASTE:
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(QColor(0xC0, 0x90, 0x50));
      p.drawRect(QRectF(2.5, 2.5, 10, 12));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(6.5, 6.5, 8, 8));
      break;
    case IDB_UNDO:
      p.setPen(QPen(QColor(0x10, 0x30, 0xA0), 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 200 * 16);
      p.drawLine(QPointF(8, 3), QPointF(11, 1));
      p.drawLine(QPointF(8, 3), QPointF(11, 5));
      break;
    case IDB_SAVE:
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(QColor(0x30, 0x50, 0xB0));
      p.drawRect(QRectF(1.5, 1.5, 13, 13));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 1.5, 7, 5));
      break;
    case IDB_DESTROY:
      p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
      p.setBrush(QColor(0xA0, 0xA0, 0xA0));
      p.drawRect(QRectF(3.5, 4.5, 9, 10));
      p.drawLine(QPointF(2, 3.5), QPointF(14, 3.5));
      p.drawLine(QPointF(6.5, 6.5), QPointF(6.5, 12.5));
      p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
      break;
    case IDB_OK:
      p.setPen(QPen(QColor(0x00, 0x90, 0x00), 2));
      p.drawLine(QPointF(3, 8), QPointF(7, 12));
      p.drawLine(QPointF(7, 12), QPointF(13, 4));
      break;
    default:
      if (id >= IDB_SMILEY_FIRST && id <= IDB_SMILEY_LAST) drawFace(p, id - IDB_SMILEY_FIRST);
      break;
  }
}

bool isNotePicture(int id) {
  switch (id) {
    case IDB_PRIORITY_HIGH: case IDB_HIDE: case IDB_STAY_ON_TOP: case IDB_SEND: case IDB_CUT: case IDB_COPY:
    case IDB_PASTE: case IDB_UNDO: case IDB_SAVE: case IDB_PRIORITY_NORMAL: case IDB_SEND_IDLE:
    case IDB_PRIORITY_LOW: case IDB_OK: case IDB_SHOW_TOOLS: case IDB_BOLD: case IDB_ITALIC: case IDB_UNDERLINE:
    case IDB_TEXT_COLOUR: case IDB_SMILEY_BUTTON: case IDB_ALIGN_LEFT: case IDB_ALIGN_CENTRE: case IDB_ALIGN_RIGHT:
    case IDB_BULLETS: case IDB_INDENT_RIGHT: case IDB_INDENT_LEFT: case IDB_LINK: case IDB_ATTACH: case IDB_SENDING_1:
    case IDB_SENDING_2: case IDB_CLOSE: case IDB_DESTROY: case IDB_REPLY: case IDB_REPLY_ALL: case IDB_FORWARD:
      return true;
    default: return id >= IDB_SMILEY_FIRST && id <= IDB_SMILEY_LAST;
  }
}

}  // namespace

QPixmap notePicture(int id, const QColor& background) {
  if (!isNotePicture(id)) return {};
  QPixmap pixmap(16, 16);
  pixmap.fill(background);
  QPainter painter(&pixmap);
  drawPicture(painter, id);
  return pixmap;
}

QPixmap presetPicture(std::uint32_t frame, std::uint32_t body, std::uint32_t title) {
  QPixmap pixmap(28, 24);
  pixmap.fill(widgets::colorRef(frame));
  QPainter painter(&pixmap);
  painter.fillRect(QRect(2, 7, 24, 15), widgets::colorRef(body));
  painter.fillRect(QRect(8, 2, 12, 3), widgets::colorRef(title));
  return pixmap;
}

}  // namespace quorix::client::notewindows
