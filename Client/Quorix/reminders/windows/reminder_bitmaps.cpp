#include "Client/Quorix/reminders/windows/reminder_bitmaps.h"

#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>
#include <cmath>
#include <numbers>

#include "Client/Quorix/widgets/colorref.h"

namespace quorix::reminders::windows {
namespace {

using widgets::colorRef;

const QColor kInk(0x21, 0x5D, 0xC6);        // the client's blue (0xC65D21)
const QColor kDeepInk(0x12, 0x3A, 0x8C);
const QColor kBellGold(0xF2, 0xC0, 0x28);
const QColor kBellEdge(0x8A, 0x62, 0x00);
const QColor kGreen(0x1E, 0x9A, 0x3A);
const QColor kRed(0xD0, 0x28, 0x20);

struct PictureSize {
  int id;
  int width;
  int height;
};

constexpr PictureSize kSizes[] = {
    {IDB_TYPE_TREE_BACKGROUND, 156, 140},
    {IDB_SET_RECURRENCE, 20, 20},
    {IDB_SET_ACTION, 20, 20},
    {IDI_REMINDER_FIRED, 32, 32},
    {IDI_REMINDER_RECURRING, 32, 32},
    {IDB_ALARM_CLOSE, 18, 17},
    {IDB_ALARM_CLOCK, 31, 32},
    {IDB_NEW_TYPE, 34, 32}, {IDB_NEW_TYPE_HOVER, 34, 32}, {IDB_NEW_TYPE_PRESSED, 34, 32},
    {IDB_MODIFY_TYPE, 34, 32}, {IDB_MODIFY_TYPE_HOVER, 34, 32}, {IDB_MODIFY_TYPE_PRESSED, 34, 32},
    {IDB_DELETE_TYPE, 34, 32}, {IDB_DELETE_TYPE_HOVER, 34, 32}, {IDB_DELETE_TYPE_PRESSED, 34, 32},
    {IDB_NEW_REMINDER, 34, 32}, {IDB_NEW_REMINDER_HOVER, 34, 32}, {IDB_NEW_REMINDER_PRESSED, 34, 32},
    {IDB_MODIFY_REMINDER, 34, 32}, {IDB_MODIFY_REMINDER_HOVER, 34, 32}, {IDB_MODIFY_REMINDER_PRESSED, 34, 32},
    {IDB_DELETE_REMINDER, 34, 32}, {IDB_DELETE_REMINDER_HOVER, 34, 32}, {IDB_DELETE_REMINDER_PRESSED, 34, 32},
};

enum class ToolState { Normal, Hover, Pressed };
enum class ToolSubject { Type, Reminder };
enum class ToolSign { New, Modify, Delete };

struct ToolPicture {
  int id;
  ToolSubject subject;
  ToolSign sign;
  ToolState state;
};

constexpr ToolPicture kToolPictures[] = {
    {IDB_NEW_TYPE, ToolSubject::Type, ToolSign::New, ToolState::Normal},
    {IDB_NEW_TYPE_HOVER, ToolSubject::Type, ToolSign::New, ToolState::Hover},
    {IDB_NEW_TYPE_PRESSED, ToolSubject::Type, ToolSign::New, ToolState::Pressed},
    {IDB_MODIFY_TYPE, ToolSubject::Type, ToolSign::Modify, ToolState::Normal},
    {IDB_MODIFY_TYPE_HOVER, ToolSubject::Type, ToolSign::Modify, ToolState::Hover},
    {IDB_MODIFY_TYPE_PRESSED, ToolSubject::Type, ToolSign::Modify, ToolState::Pressed},
    {IDB_DELETE_TYPE, ToolSubject::Type, ToolSign::Delete, ToolState::Normal},
    {IDB_DELETE_TYPE_HOVER, ToolSubject::Type, ToolSign::Delete, ToolState::Hover},
    {IDB_DELETE_TYPE_PRESSED, ToolSubject::Type, ToolSign::Delete, ToolState::Pressed},
    {IDB_NEW_REMINDER, ToolSubject::Reminder, ToolSign::New, ToolState::Normal},
    {IDB_NEW_REMINDER_HOVER, ToolSubject::Reminder, ToolSign::New, ToolState::Hover},
    {IDB_NEW_REMINDER_PRESSED, ToolSubject::Reminder, ToolSign::New, ToolState::Pressed},
    {IDB_MODIFY_REMINDER, ToolSubject::Reminder, ToolSign::Modify, ToolState::Normal},
    {IDB_MODIFY_REMINDER_HOVER, ToolSubject::Reminder, ToolSign::Modify, ToolState::Hover},
    {IDB_MODIFY_REMINDER_PRESSED, ToolSubject::Reminder, ToolSign::Modify, ToolState::Pressed},
    {IDB_DELETE_REMINDER, ToolSubject::Reminder, ToolSign::Delete, ToolState::Normal},
    {IDB_DELETE_REMINDER_HOVER, ToolSubject::Reminder, ToolSign::Delete, ToolState::Hover},
    {IDB_DELETE_REMINDER_PRESSED, ToolSubject::Reminder, ToolSign::Delete, ToolState::Pressed},
};

// The pixels of a w x h picture that lie inside `inside`, as a region: the
// shape that a key colour leaves, with no blended edge.
template <typename Inside>
QRegion pixelShape(int w, int h, Inside inside) {
  QRegion shape;
  for (int y = 0; y < h; ++y) {
    int x = 0;
    while (x < w) {
      while (x < w && !inside(x + 0.5, y + 0.5)) ++x;
      const int start = x;
      while (x < w && inside(x + 0.5, y + 0.5)) ++x;
      if (x > start) shape += QRect(start, y, x - start, 1);
    }
  }
  return shape;
}

// A bell in the box r: dome, rim and clapper.
void drawBell(QPainter& p, const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  QPainterPath bell;
  bell.moveTo(x + 0.05 * w, y + 0.80 * h);
  bell.cubicTo(x + 0.18 * w, y + 0.66 * h, x + 0.12 * w, y + 0.14 * h, x + 0.5 * w, y + 0.10 * h);
  bell.cubicTo(x + 0.88 * w, y + 0.14 * h, x + 0.82 * w, y + 0.66 * h, x + 0.95 * w, y + 0.80 * h);
  bell.closeSubpath();
  QLinearGradient shine(r.topLeft(), r.topRight());
  shine.setColorAt(0, QColor(0xFF, 0xEC, 0x9A));
  shine.setColorAt(0.45, kBellGold);
  shine.setColorAt(1, QColor(0xC8, 0x90, 0x10));
  p.setPen(QPen(kBellEdge, std::max<qreal>(0.8, w / 20)));
  p.setBrush(shine);
  p.drawPath(bell);
  p.drawEllipse(QRectF(x + 0.42 * w, y + 0.03 * h, 0.16 * w, 0.10 * h));
  p.setBrush(kBellEdge);
  p.drawEllipse(QRectF(x + 0.40 * w, y + 0.80 * h, 0.20 * w, 0.16 * h));
}

// A folder in the box r: its tab and its front.
void drawFolder(QPainter& p, const QRectF& r) {
  const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
  p.setPen(QPen(QColor(0x9A, 0x6A, 0x10), 1));
  p.setBrush(QColor(0xF0, 0xC8, 0x60));
  QPainterPath back;
  back.moveTo(x, y + 0.15 * h);
  back.lineTo(x + 0.38 * w, y + 0.15 * h);
  back.lineTo(x + 0.48 * w, y + 0.28 * h);
  back.lineTo(x + w, y + 0.28 * h);
  back.lineTo(x + w, y + h);
  back.lineTo(x, y + h);
  back.closeSubpath();
  p.drawPath(back);
  QLinearGradient front(r.topLeft(), r.bottomLeft());
  front.setColorAt(0, QColor(0xFF, 0xE6, 0x90));
  front.setColorAt(1, QColor(0xF2, 0xB8, 0x38));
  p.setBrush(front);
  p.drawRect(QRectF(x, y + 0.40 * h, w, 0.60 * h));
}

void drawPlus(QPainter& p, QPointF c, qreal size) {
  const qreal arm = size / 2, thick = size / 3;
  QPainterPath plus;
  plus.addRect(QRectF(c.x() - thick / 2, c.y() - arm, thick, size));
  plus.addRect(QRectF(c.x() - arm, c.y() - thick / 2, size, thick));
  plus.setFillRule(Qt::WindingFill);
  p.setPen(QPen(QColor(0x0E, 0x5A, 0x20), 1));
  p.setBrush(kGreen);
  p.drawPath(plus.simplified());
}

void drawCross(QPainter& p, QPointF c, qreal size) {
  const qreal arm = size / 2;
  p.setPen(QPen(QColor(0x70, 0x10, 0x10), size / 3 + 1.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
  p.drawLine(c + QPointF(arm, -arm), c + QPointF(-arm, arm));
  p.setPen(QPen(kRed, size / 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
  p.drawLine(c + QPointF(arm, -arm), c + QPointF(-arm, arm));
}

// A pencil from the top right to its point at the bottom left.
void drawPencil(QPainter& p, QPointF point, qreal length) {
  p.save();
  p.translate(point);
  p.rotate(-45);
  const qreal t = length / 4.2;
  p.setPen(QPen(QColor(0x50, 0x38, 0x10), 0.9));
  p.setBrush(QColor(0xF0, 0xD8, 0xB0));
  p.drawPolygon(QPolygonF({{0, 0}, {t, -t / 2}, {t, t / 2}}));
  p.setBrush(QColor(0xF0, 0x90, 0x20));
  p.drawRect(QRectF(t, -t / 2, length - 2 * t, t));
  p.setBrush(QColor(0xE8, 0x80, 0x90));
  p.drawRect(QRectF(length - t, -t / 2, t, t));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x30, 0x30, 0x30));
  p.drawPolygon(QPolygonF({{0, 0}, {t / 2.5, -t / 5}, {t / 2.5, t / 5}}));
  p.restore();
}

// A round tool button: a shaded disc with a blue ring on the key colour, the
// subject (a folder for types, a bell for reminders) and its sign.
void drawToolButton(QPainter& p, const ToolPicture& tool) {
  constexpr int w = 34, h = 32;
  p.fillRect(0, 0, w, h, colorRef(kToolButtonKey));
  const QPointF c(16.5, 15.5);
  constexpr qreal radius = 14.6;
  const QRegion disc = pixelShape(w, h, [&](qreal x, qreal y) {
    return std::hypot(x - c.x(), y - c.y()) <= radius;
  });
  p.save();
  p.setClipRegion(disc);
  QRadialGradient face(c + QPointF(-5, -6), 22);
  switch (tool.state) {
    case ToolState::Normal:
      face.setColorAt(0, Qt::white);
      face.setColorAt(1, QColor(0xB4, 0xCE, 0xF4));
      break;
    case ToolState::Hover:  // lit
      face.setColorAt(0, Qt::white);
      face.setColorAt(1, QColor(0xFF, 0xE2, 0x9C));
      break;
    case ToolState::Pressed:  // sunk
      face.setFocalPoint(c + QPointF(5, 6));
      face.setCenter(c + QPointF(5, 6));
      face.setColorAt(0, QColor(0xD8, 0xE6, 0xFA));
      face.setColorAt(1, QColor(0x7E, 0xA2, 0xE0));
      break;
  }
  p.fillRect(0, 0, w, h, face);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(tool.state == ToolState::Hover ? QColor(0xD0, 0x80, 0x10) : kInk, 2));
  p.drawEllipse(c, radius - 1, radius - 1);
  if (tool.state == ToolState::Pressed) p.translate(1, 1);
  if (tool.subject == ToolSubject::Type) {
    drawFolder(p, QRectF(6.5, 7.5, 15, 12));
  } else {
    drawBell(p, QRectF(7, 5.5, 14, 15));
  }
  switch (tool.sign) {
    case ToolSign::New: drawPlus(p, QPointF(22, 21), 9); break;
    case ToolSign::Modify: drawPencil(p, QPointF(15, 25), 15); break;
    case ToolSign::Delete: drawCross(p, QPointF(22, 21), 7); break;
  }
  p.restore();
}

// The close glyph of the alarm pop-up: a red rounded square with a white
// cross on the pure red key.
void drawAlarmClose(QPainter& p) {
  constexpr int w = 18, h = 17;
  p.fillRect(0, 0, w, h, colorRef(kCloseGlyphKey));
  const QRectF box(1, 1, 16, 15);
  constexpr qreal corner = 4;
  const QRegion shape = pixelShape(w, h, [&](qreal x, qreal y) {
    if (!box.contains(x, y)) return false;
    const qreal dx = std::max({box.left() + corner - x, x - (box.right() - corner), 0.0});
    const qreal dy = std::max({box.top() + corner - y, y - (box.bottom() - corner), 0.0});
    return dx * dx + dy * dy <= corner * corner;
  });
  p.save();
  p.setClipRegion(shape);
  QLinearGradient face(0, 1, 0, 16);
  face.setColorAt(0, QColor(0xF4, 0x8C, 0x78));
  face.setColorAt(0.5, QColor(0xD8, 0x40, 0x2C));
  face.setColorAt(1, QColor(0xA8, 0x18, 0x10));
  p.fillRect(0, 0, w, h, face);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(0x80, 0x10, 0x08), 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(box.adjusted(0.6, 0.6, -0.6, -0.6), corner - 0.6, corner - 0.6);
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(6, 5.5), QPointF(12, 11.5));
  p.drawLine(QPointF(12, 5.5), QPointF(6, 11.5));
  p.restore();
}

// A clock face with its hands at the given hour and minute, in the box r.
void drawClockFace(QPainter& p, const QRectF& r, qreal hour, qreal minute) {
  const QPointF c = r.center();
  const qreal radius = r.width() / 2;
  QRadialGradient glass(c + QPointF(-radius / 3, -radius / 3), radius * 1.4);
  glass.setColorAt(0, Qt::white);
  glass.setColorAt(1, QColor(0xDC, 0xE8, 0xFA));
  p.setPen(QPen(kInk, std::max<qreal>(1.2, radius / 6)));
  p.setBrush(glass);
  p.drawEllipse(r);
  p.setPen(QPen(kDeepInk, std::max<qreal>(0.8, radius / 12), Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 12; i += 3) {
    const qreal a = i * std::numbers::pi / 6;
    p.drawLine(c + QPointF(std::sin(a), -std::cos(a)) * radius * 0.62,
               c + QPointF(std::sin(a), -std::cos(a)) * radius * 0.78);
  }
  const qreal hourAngle = (hour + minute / 60) * std::numbers::pi / 6;
  const qreal minuteAngle = minute * std::numbers::pi / 30;
  p.setPen(QPen(kDeepInk, std::max<qreal>(1.2, radius / 6), Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c, c + QPointF(std::sin(hourAngle), -std::cos(hourAngle)) * radius * 0.42);
  p.setPen(QPen(kDeepInk, std::max<qreal>(0.9, radius / 9), Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c, c + QPointF(std::sin(minuteAngle), -std::cos(minuteAngle)) * radius * 0.62);
  p.setPen(Qt::NoPen);
  p.setBrush(kRed);
  p.drawEllipse(c, radius / 9 + 0.4, radius / 9 + 0.4);
}

// The alarm clock of the pop-up: two bells, the face and two feet.
void drawAlarmClock(QPainter& p, int w, int h) {
  p.setRenderHint(QPainter::Antialiasing, true);
  const qreal sx = w / 31.0, sy = h / 32.0;
  p.scale(sx, sy);
  p.setPen(QPen(kDeepInk, 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(9, 27), QPointF(6, 30.5));
  p.drawLine(QPointF(22, 27), QPointF(25, 30.5));
  p.setPen(QPen(kDeepInk, 1));
  p.setBrush(kBellGold);
  p.drawChord(QRectF(1, 1.5, 10, 10), 30 * 16, 180 * 16);
  p.drawChord(QRectF(20, 1.5, 10, 10), -30 * 16, 180 * 16);
  p.setBrush(kDeepInk);
  p.drawRect(QRectF(14.5, 2.5, 2, 3));
  drawClockFace(p, QRectF(3.5, 5, 24, 24), 10, 10);
}

// The fired row icon: a bell with a green tick.
void drawFiredIcon(QPainter& p) {
  drawBell(p, QRectF(3, 2, 21, 23));
  p.setPen(QPen(Qt::white, 1.5));
  p.setBrush(kGreen);
  p.drawEllipse(QRectF(16.5, 16.5, 14, 14));
  p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF({{19.8, 23.6}, {22.6, 26.6}, {27.4, 20.2}}));
}

// Two arrows chasing each other round the centre c.
void drawCircularArrows(QPainter& p, QPointF c, qreal radius, qreal width, const QColor& colour) {
  const QRectF ring(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
  p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
  p.setBrush(Qt::NoBrush);
  for (int half = 0; half < 2; ++half) {
    const int start = 20 + half * 180;
    p.drawArc(ring, start * 16, 130 * 16);
    // The head at the end of the arc, pointing along it (anticlockwise).
    const qreal end = (start + 130) * std::numbers::pi / 180;
    const QPointF tip = c + QPointF(std::cos(end), -std::sin(end)) * radius;
    const QPointF along(-std::sin(end), -std::cos(end));
    const QPointF across(std::cos(end), -std::sin(end));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({tip + along * width * 1.6, tip + across * width * 1.3 - along * width * 0.2,
                             tip - across * width * 1.3 - along * width * 0.2}));
    p.restore();
  }
}

// The recurring row icon: a clock inside two circling arrows.
void drawRecurringIcon(QPainter& p) {
  drawCircularArrows(p, QPointF(16, 16), 12.5, 3, QColor(0x1E, 0x8A, 0x3A));
  drawClockFace(p, QRectF(8, 8, 16, 16), 3, 0);
}

// The recurrence "Set" button: a small calendar page circled by arrows.
void drawSetRecurrence(QPainter& p) {
  p.setPen(QPen(kDeepInk, 0.8));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(6, 6, 8, 8));
  p.setPen(Qt::NoPen);
  p.setBrush(kRed);
  p.drawRect(QRectF(6, 6, 8, 2.2));
  p.setBrush(kInk);
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 3; ++col) p.drawRect(QRectF(7 + col * 2.3, 9.3 + row * 2.2, 1.3, 1.3));
  }
  drawCircularArrows(p, QPointF(10, 10), 8, 1.8, QColor(0x1E, 0x8A, 0x3A));
}

// The action "Set" button: a bell that rings.
void drawSetAction(QPainter& p) {
  drawBell(p, QRectF(4.5, 3, 11, 13));
  p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(0.5, 2, 6, 10), 120 * 16, 120 * 16);
  p.drawArc(QRectF(13.5, 2, 6, 10), -60 * 16, 120 * 16);
}

// The type tree's background: a pale calendar page behind a large clock,
// fading into the tree's white towards the top left.
void drawTreeBackground(QPainter& p, int w, int h) {
  p.fillRect(0, 0, w, h, Qt::white);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor paleInk(0xB8, 0xCC, 0xEE);
  const QColor paleFill(0xEE, 0xF3, 0xFC);
  // The calendar page.
  const QRectF page(34.5, 22.5, 92, 84);
  p.setPen(QPen(paleInk, 1));
  p.setBrush(paleFill);
  p.drawRoundedRect(page, 4, 4);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xF6, 0xC8, 0xC0));
  p.drawRect(QRectF(page.left() + 0.5, page.top() + 0.5, page.width() - 1, 15));
  p.setBrush(Qt::white);
  p.setPen(QPen(paleInk, 1.2));
  for (int ring = 0; ring < 4; ++ring) p.drawEllipse(QPointF(page.left() + 16 + ring * 20, page.top()), 3, 5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xD6, 0xE2, 0xF6));
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 7; ++col) {
      p.drawRect(QRectF(page.left() + 7 + col * 11.6, page.top() + 22 + row * 11.6, 8, 8));
    }
  }
  // The clock over the page's lower right corner.
  const QPointF c(118, 100);
  constexpr qreal radius = 32;
  p.setPen(QPen(QColor(0xA6, 0xBE, 0xEA), 5));
  p.setBrush(QColor(0xFA, 0xFC, 0xFF));
  p.drawEllipse(c, radius, radius);
  p.setPen(QPen(QColor(0xB8, 0xCC, 0xEE), 2.5, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 12; ++i) {
    const qreal a = i * std::numbers::pi / 6;
    const qreal inner = i % 3 == 0 ? 0.70 : 0.80;
    p.drawLine(c + QPointF(std::sin(a), -std::cos(a)) * radius * inner,
               c + QPointF(std::sin(a), -std::cos(a)) * radius * 0.88);
  }
  p.setPen(QPen(QColor(0x9C, 0xB6, 0xE6), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c, c + QPointF(-0.5, -0.87) * radius * 0.45);
  p.setPen(QPen(QColor(0x9C, 0xB6, 0xE6), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c, c + QPointF(0.64, -0.77) * radius * 0.66);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xF0, 0xB0, 0xA8));
  p.drawEllipse(c, 3.5, 3.5);
  // Fade into white where the picture meets the rest of the tree.
  QLinearGradient fade(0, 0, w * 0.55, h * 0.55);
  fade.setColorAt(0, QColor(255, 255, 255, 255));
  fade.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(0, 0, w, h, fade);
}

void drawReminderPicture(QPainter& p, int id, int w, int h) {
  for (const ToolPicture& tool : kToolPictures) {
    if (tool.id == id) {
      drawToolButton(p, tool);
      return;
    }
  }
  switch (id) {
    case IDB_TYPE_TREE_BACKGROUND: drawTreeBackground(p, w, h); break;
    case IDB_ALARM_CLOSE: drawAlarmClose(p); break;
    case IDB_ALARM_CLOCK: drawAlarmClock(p, w, h); break;
    case IDB_SET_RECURRENCE:
      p.setRenderHint(QPainter::Antialiasing, true);
      drawSetRecurrence(p);
      break;
    case IDB_SET_ACTION:
      p.setRenderHint(QPainter::Antialiasing, true);
      drawSetAction(p);
      break;
    case IDI_REMINDER_FIRED:
    case IDI_REMINDER_RECURRING:
      p.setRenderHint(QPainter::Antialiasing, true);
      p.scale(w / 32.0, h / 32.0);
      if (id == IDI_REMINDER_FIRED) {
        drawFiredIcon(p);
      } else {
        drawRecurringIcon(p);
      }
      break;
    default: break;
  }
}

QImage drawnPicture(int id, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  drawReminderPicture(p, id, size.width(), size.height());
  return image;
}

}  // namespace

QSize reminderBitmapSize(int id) {
  for (const auto& picture : kSizes) {
    if (picture.id == id) return {picture.width, picture.height};
  }
  return {};
}

QPixmap loadReminderBitmap(int id) {
  static QMutex mutex;
  static QHash<int, QImage> cache;
  QMutexLocker lock(&mutex);
  if (auto it = cache.find(id); it != cache.end()) return QPixmap::fromImage(*it);
  const QSize size = reminderBitmapSize(id);
  if (size.isEmpty()) return {};
  QImage image = drawnPicture(id, size);
  cache.insert(id, image);
  return QPixmap::fromImage(image);
}

QPixmap reminderIcon(int id, int size) {
  if ((id != IDI_REMINDER_FIRED && id != IDI_REMINDER_RECURRING) || size < 1) return {};
  return QPixmap::fromImage(drawnPicture(id, QSize(size, size)));
}

}  // namespace quorix::reminders::windows
