#include "Client/Quorix/inventory/views/admin_pictures.h"

#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>

#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"

namespace quorix::client::views {
namespace {

const QColor kStateGreen(0, 255, 0);

struct PictureSize {
  int id;
  int width;
  int height;
};

constexpr PictureSize kPictureSizes[] = {
    {IDB_TREE_NETWORK, 20, 20},    {IDB_TREE_WIN95, 20, 20},      {IDB_TREE_WIN98, 20, 20},
    {IDB_TREE_WINNT, 20, 20},      {IDB_TREE_WIN2000, 20, 20},    {IDB_TREE_OTHER_PC, 20, 20},
    {IDB_TREE_QUERY_ROOT, 20, 20}, {IDB_TREE_SAVED_QUERY, 20, 20}, {IDB_TREE_QUERY_PC, 20, 20},
    {IDB_TREE_WINXP, 20, 20},      {IDB_TREE_WINME, 20, 20},      {IDI_COUNT_WIN95, 28, 28},
    {IDI_COUNT_WIN98, 28, 28},     {IDI_COUNT_WINNT, 28, 28},     {IDI_COUNT_WIN2000, 28, 28},
    {IDI_COUNT_WINME, 28, 28},     {IDI_COUNT_WINXP, 28, 28},     {IDI_TAB_GENERAL, 16, 16},
    {IDI_TAB_DRIVES, 16, 16},      {IDI_TAB_PRINTERS, 16, 16},    {IDI_TAB_DEVICES, 16, 16},
    {IDI_TAB_SOFTWARE, 16, 16},    {IDB_ALERT_OFF, 13, 13},       {IDB_ALERT_ON, 13, 13},
    {IDB_SYSINFO_BANNER, 541, 37}, {IDB_SYSINFO_OK, 75, 23},      {IDB_SYSINFO_OK_PRESSED, 75, 23},
    {IDB_LOGIN_BANNER, 300, 40},   {IDB_QUERY_PAGE, 32, 32},
};

// The four-pane window flag of the Windows versions, each version its own
// colours, with a text badge.
struct Badge {
  const char* text;
  QColor colour;
};

Badge badgeOf(int id) {
  switch (id) {
    case IDB_TREE_WIN95: case IDI_COUNT_WIN95: return {"95", QColor(0x00, 0x80, 0x80)};
    case IDB_TREE_WIN98: case IDI_COUNT_WIN98: return {"98", QColor(0x00, 0x60, 0xC0)};
    case IDB_TREE_WINNT: case IDI_COUNT_WINNT: return {"NT", QColor(0x80, 0x00, 0x80)};
    case IDB_TREE_WIN2000: case IDI_COUNT_WIN2000: return {"2K", QColor(0x30, 0x30, 0x90)};
    case IDB_TREE_WINME: case IDI_COUNT_WINME: return {"ME", QColor(0xC0, 0x60, 0x00)};
    case IDB_TREE_WINXP: case IDI_COUNT_WINXP: return {"XP", QColor(0x20, 0x90, 0x20)};
    default: return {"", QColor(0x60, 0x60, 0x60)};
  }
}

// A monitor on a stand; the screen is pure green, the state colour's place.
void drawPc(QPainter& p, const QRectF& area, const QColor& screen) {
  const qreal w = area.width(), h = area.height();
  const QRectF body(area.left() + w * 0.05, area.top() + h * 0.05, w * 0.9, h * 0.62);
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
  p.setBrush(QColor(0xD8, 0xD8, 0xD8));
  p.drawRect(body);
  p.setPen(Qt::NoPen);
  p.setBrush(screen);
  p.drawRect(body.adjusted(w * 0.1, h * 0.08, -w * 0.1, -h * 0.08));
  p.setBrush(QColor(0x70, 0x70, 0x70));
  p.drawRect(QRectF(area.left() + w * 0.42, body.bottom() + 1, w * 0.16, h * 0.12));
  p.drawRect(QRectF(area.left() + w * 0.2, body.bottom() + 1 + h * 0.12, w * 0.6, h * 0.1));
}

void drawBadge(QPainter& p, const QRectF& area, const Badge& badge) {
  if (badge.text[0] == '\0') return;
  const QRectF box(area.right() - area.width() * 0.55, area.bottom() - area.height() * 0.45, area.width() * 0.55,
                   area.height() * 0.45);
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(badge.colour);
  p.drawRoundedRect(box, 2, 2);
  QFont font("DejaVu Sans");
  font.setPixelSize(static_cast<int>(box.height() * 0.75));
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(box, Qt::AlignCenter, badge.text);
}

void drawTreePicture(QPainter& p, int id) {
  const QRectF area(0, 0, 20, 20);
  switch (id) {
    case IDB_TREE_NETWORK: {  // two PCs on a cable
      drawPc(p, QRectF(0, 0, 12, 12), QColor(0x21, 0x5D, 0xC6));
      drawPc(p, QRectF(8, 7, 12, 12), QColor(0x21, 0x5D, 0xC6));
      p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
      p.drawLine(QPointF(2, 18.5), QPointF(8, 18.5));
      break;
    }
    case IDB_TREE_QUERY_ROOT: {  // a magnifier over a list
      p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(1.5, 1.5, 11, 14));
      for (int y = 5; y <= 12; y += 3) p.drawLine(4, y, 10, y);
      p.setPen(QPen(QColor(0x80, 0x50, 0x10), 2.5));
      p.drawLine(QPointF(13.5, 13.5), QPointF(18.5, 18.5));
      p.setPen(QPen(QColor(0x20, 0x20, 0x80), 1.5));
      p.setBrush(QColor(0xC8, 0xE0, 0xFF));
      p.drawEllipse(QRectF(7.5, 7.5, 7, 7));
      break;
    }
    case IDB_TREE_SAVED_QUERY: {  // a folded sheet with a question
      p.setPen(QPen(QColor(0x80, 0x60, 0x10), 1));
      p.setBrush(QColor(0xFF, 0xF4, 0xC0));
      p.drawRect(QRectF(3.5, 1.5, 13, 17));
      QFont font("DejaVu Sans");
      font.setPixelSize(12);
      font.setBold(true);
      p.setFont(font);
      p.setPen(QColor(0x20, 0x40, 0xA0));
      p.drawText(QRectF(3, 2, 14, 17), Qt::AlignCenter, "?");
      break;
    }
    case IDB_TREE_QUERY_PC: drawPc(p, QRectF(2, 2, 16, 16), QColor(0x40, 0xA0, 0x40)); break;
    default:
      drawPc(p, area, kStateGreen);
      drawBadge(p, area, badgeOf(id));
      break;
  }
}

void drawTabIcon(QPainter& p, int id) {
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
  switch (id) {
    case IDI_TAB_GENERAL:  // a chip
      p.setBrush(QColor(0x30, 0x30, 0x30));
      p.drawRect(QRectF(4.5, 4.5, 7, 7));
      for (int i = 5; i <= 11; i += 2) {
        p.drawLine(i, 2, i, 4);
        p.drawLine(i, 12, i, 14);
        p.drawLine(2, i, 4, i);
        p.drawLine(12, i, 14, i);
      }
      break;
    case IDI_TAB_DRIVES:  // a disk drive
      p.setBrush(QColor(0xB0, 0xB0, 0xB8));
      p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1, 1);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x20, 0xC0, 0x20));
      p.drawRect(QRectF(11, 9, 2, 1));
      break;
    case IDI_TAB_PRINTERS:  // a printer with a sheet
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 1.5, 7, 5));
      p.setBrush(QColor(0x90, 0x90, 0x90));
      p.drawRect(QRectF(1.5, 6.5, 13, 6));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 10.5, 7, 4));
      break;
    case IDI_TAB_DEVICES:  // a mouse
      p.setBrush(QColor(0xE0, 0xE0, 0xE0));
      p.drawRoundedRect(QRectF(4.5, 2.5, 7, 11), 3, 3);
      p.drawLine(QPointF(8, 2.5), QPointF(8, 7));
      break;
    case IDI_TAB_SOFTWARE:  // a disc
      p.setBrush(QColor(0xD0, 0xD8, 0xF0));
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(6, 6, 4, 4));
      break;
    default: break;
  }
}

void drawBanner(QPainter& p, int w, int h, const char* title) {
  QLinearGradient g(0, 0, w, 0);
  g.setColorAt(0, QColor(31, 32, 192));
  g.setColorAt(1, QColor(176, 200, 240));
  p.fillRect(QRect(0, 0, w, h), g);
  QFont font("DejaVu Sans");
  font.setPixelSize(h / 2);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(12, 0, w - 12, h), Qt::AlignVCenter | Qt::AlignLeft, title);
}

void drawOkButton(QPainter& p, int w, int h, bool pressed) {
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, pressed ? QColor(0xC0, 0xCC, 0xE8) : QColor(0xF4, 0xF6, 0xFF));
  g.setColorAt(1, pressed ? QColor(0xE8, 0xEE, 0xFF) : QColor(0xB8, 0xC8, 0xEC));
  p.setPen(QPen(QColor(0x21, 0x5D, 0xC6), 1));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
  QFont font("DejaVu Sans");
  font.setPixelSize(12);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(0x21, 0x5D, 0xC6));
  p.drawText(QRect(pressed ? 1 : 0, pressed ? 1 : 0, w, h), Qt::AlignCenter, "OK");
}

void drawPicture(QPainter& p, int id, int w, int h) {
  p.setRenderHint(QPainter::Antialiasing, false);
  switch (id) {
    case IDB_ALERT_OFF:
    case IDB_ALERT_ON:
      p.fillRect(QRect(0, 0, w, h), Qt::white);
      p.setPen(QColor(0x80, 0x80, 0x80));
      p.drawRect(0, 0, w - 1, h - 1);
      if (id == IDB_ALERT_ON) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(0x00, 0xA0, 0x00), 2));
        p.drawLine(QPointF(3, 6.5), QPointF(5.5, 9.5));
        p.drawLine(QPointF(5.5, 9.5), QPointF(10, 3));
      }
      return;
    case IDB_SYSINFO_BANNER: drawBanner(p, w, h, "System Information"); return;
    case IDB_LOGIN_BANNER: drawBanner(p, w, h, "Administrator Login"); return;
    case IDB_SYSINFO_OK: drawOkButton(p, w, h, false); return;
    case IDB_SYSINFO_OK_PRESSED: drawOkButton(p, w, h, true); return;
    case IDB_QUERY_PAGE:
      p.setRenderHint(QPainter::Antialiasing, true);
      p.scale(w / 20.0, h / 20.0);
      drawTreePicture(p, IDB_TREE_QUERY_ROOT);
      return;
    default: break;
  }
  p.setRenderHint(QPainter::Antialiasing, id < 200 || id >= 299 || (id >= 230 && id <= 233));
  if (w == 28) {
    p.scale(w / 20.0, h / 20.0);
    drawPc(p, QRectF(0, 0, 20, 20), QColor(0x21, 0x5D, 0xC6));
    drawBadge(p, QRectF(0, 0, 20, 20), badgeOf(id));
  } else if (w == 16) {
    drawTabIcon(p, id);
  } else {
    drawTreePicture(p, id);
  }
}

}  // namespace

QPixmap adminPicture(int id) {
  static QMutex mutex;
  static QHash<int, QImage> cache;
  QMutexLocker lock(&mutex);
  if (auto it = cache.find(id); it != cache.end()) return QPixmap::fromImage(*it);
  for (const PictureSize& s : kPictureSizes) {
    if (s.id != id) continue;
    QImage image(s.width, s.height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter p(&image);
      drawPicture(p, id, s.width, s.height);
    }
    cache.insert(id, image);
    return QPixmap::fromImage(image);
  }
  return QPixmap();
}

QPixmap stateColoured(int id, std::uint32_t colour) {
  return widgets::mapColour(adminPicture(id), widgets::toColorRef(kStateGreen), colour);
}

}  // namespace quorix::client::views
