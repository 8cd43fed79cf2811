#include "Client/Quorix/widgets/bitmaps.h"

#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>

#include "Client/Quorix/widgets/colorref.h"

namespace quorix::widgets {
namespace {

const QColor kKeyGrey(0xC0, 0xC0, 0xC0);

struct PictureEntry {
  int id;
  int width;
  int height;
};

constexpr PictureEntry kPictures[] = {
    {IDB_REMINDERS, 16, 15}, {IDB_CHRONIVO, 16, 16}, {IDB_PENDRAKE, 12, 16}, {IDB_MY_NETWORK, 15, 14},
    {IDB_NEW_NOTE, 16, 16},  {IDB_SHOW_NOTES, 16, 16}, {IDB_HIDE_ALL, 15, 16}, {IDB_PREFERENCES, 15, 14},
    {IDB_MY_SYSTEM, 16, 16}, {IDB_QUERY, 16, 16},     {IDB_ABOUT, 16, 16},    {IDB_SPLASH, 302, 200},
    {IDB_BUTTON_OK, 16, 16}, {IDB_BUTTON_CANCEL, 16, 16}, {IDB_ABOUT_BANNER, 330, 60},
    {IDB_CAPTION_CLOSE, 20, 20}, {IDB_CAPTION_MAXIMIZE, 20, 20}, {IDB_CAPTION_MINIMIZE, 20, 20},
    {IDB_DROP_ARROW, 7, 4},
};

void drawNote(QPainter& p, QRectF r, const QColor& paper) {
  QPainterPath path;
  const qreal fold = r.width() / 3;
  path.moveTo(r.topLeft());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.bottomRight());
  path.lineTo(r.bottomLeft());
  path.closeSubpath();
  p.setPen(QPen(QColor(0x80, 0x60, 0x10), 1));
  p.setBrush(paper);
  p.drawPath(path);
  p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
  p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

void drawMonitor(QPainter& p, QRectF screen) {
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
  p.setBrush(QColor(0x21, 0x5D, 0xC6));
  p.drawRect(screen);
  p.setBrush(QColor(0x50, 0x50, 0x50));
  const qreal cx = screen.center().x();
  p.drawRect(QRectF(cx - 1, screen.bottom() + 1, 2, 2));
  p.drawRect(QRectF(cx - screen.width() / 3, screen.bottom() + 3, screen.width() * 2 / 3, 1));
}

// A round caption button: a blue disc with a white sign on pure red, the key
// colour. The disc's edge is not blended with the key, so that the shape
// built from the key colour is exactly the disc.
void drawCaptionButtonPicture(QPainter& p, int id) {
  p.fillRect(0, 0, 20, 20, QColor(0xFF, 0x00, 0x00));
  QRegion disc;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const double dx = x - 9.5, dy = y - 9.5;
      if (dx * dx + dy * dy <= 9.7 * 9.7) disc += QRect(x, y, 1, 1);
    }
  }
  p.save();
  p.setClipRegion(disc);
  QRadialGradient shade(QPointF(7, 6), 14);
  shade.setColorAt(0, QColor(0xA8, 0xC8, 0xF4));
  shade.setColorAt(1, QColor(0x21, 0x5D, 0xC6));
  p.fillRect(0, 0, 20, 20, shade);
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  switch (id) {
    case IDB_CAPTION_CLOSE:
      p.drawLine(QPointF(6.5, 6.5), QPointF(13.5, 13.5));
      p.drawLine(QPointF(13.5, 6.5), QPointF(6.5, 13.5));
      break;
    case IDB_CAPTION_MAXIMIZE:
      p.drawRect(QRectF(6, 6.5, 8, 7));
      p.drawLine(QPointF(6, 7.5), QPointF(14, 7.5));
      break;
    default: p.drawLine(QPointF(6.5, 13), QPointF(13.5, 13)); break;
  }
  p.restore();
}

void drawBanner(QPainter& p, int w, int h) {
  QLinearGradient g(0, 0, w, 0);
  g.setColorAt(0, colorRef(0xE39976));
  g.setColorAt(1, colorRef(0xF7DFD6));
  p.fillRect(0, 0, w, h, g);
  drawNote(p, QRectF(12.5, 8.5, 38, 44), QColor(0xFF, 0xF0, 0x80));
  QFont title(QStringLiteral("Verdana"));
  title.setPixelSize(28);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(64, 4, w - 70, 36), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorix"));
  QFont small(QStringLiteral("Verdana"));
  small.setPixelSize(11);
  p.setFont(small);
  p.setPen(colorRef(0xC65D21));
  p.drawText(QRect(66, 38, w - 70, 18), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Notes, reminders and the PCs of your office"));
}

void drawPicture(QPainter& p, int id, int w, int h) {
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (id) {
    case IDB_CAPTION_CLOSE:
    case IDB_CAPTION_MAXIMIZE:
    case IDB_CAPTION_MINIMIZE: drawCaptionButtonPicture(p, id); break;
    case IDB_DROP_ARROW: {  // a downward triangle on a pale blue-violet ground
      p.setRenderHint(QPainter::Antialiasing, false);
      p.fillRect(0, 0, w, h, QColor(0xD5, 0xD5, 0xFF));
      for (int row = 0; row < 4; ++row) p.fillRect(row, row, 7 - 2 * row, 1, QColor(0x60, 0x50, 0xC0));
      break;
    }
    case IDB_ABOUT_BANNER: drawBanner(p, w, h); break;
    case IDB_REMINDERS: {  // a bell
      QPainterPath bell;
      bell.moveTo(3, 11);
      bell.cubicTo(4, 9, 3, 3, 8, 2);
      bell.cubicTo(13, 3, 12, 9, 13, 11);
      bell.closeSubpath();
      p.setPen(QPen(QColor(0x80, 0x60, 0x00), 1));
      p.setBrush(QColor(0xF0, 0xC0, 0x20));
      p.drawPath(bell);
      p.drawEllipse(QRectF(6.5, 11, 3, 3));
      break;
    }
    case IDB_CHRONIVO: {  // an open book
      p.setPen(QPen(QColor(0x60, 0x30, 0x10), 1));
      p.setBrush(QColor(0xFF, 0xF8, 0xE0));
      p.drawRect(QRectF(1.5, 3.5, 6.5, 10));
      p.drawRect(QRectF(8, 3.5, 6.5, 10));
      p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
      for (int y = 6; y <= 11; y += 2) {
        p.drawLine(3, y, 7, y);
        p.drawLine(9, y, 13, y);
      }
      break;
    }
    case IDB_PENDRAKE: {  // a pen
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x21, 0x5D, 0xC6));
      QPolygonF body({{8, 1}, {11, 4}, {4, 12}, {1, 9}});
      p.drawPolygon(body);
      p.setBrush(QColor(0x30, 0x30, 0x30));
      p.drawPolygon(QPolygonF({{1, 9}, {4, 12}, {0.5, 15}}));
      break;
    }
    case IDB_MY_NETWORK: {  // two connected PCs
      drawMonitor(p, QRectF(0.5, 0.5, 7, 5));
      drawMonitor(p, QRectF(7.5, 6.5, 7, 4));
      p.setPen(QPen(QColor(0x00, 0x80, 0x00), 1));
      p.drawLine(QPointF(4, 9), QPointF(7, 9));
      break;
    }
    case IDB_NEW_NOTE: {
      drawNote(p, QRectF(1.5, 1.5, 12, 13), QColor(0xFF, 0xF0, 0x80));
      p.setPen(QPen(QColor(0x00, 0x90, 0x00), 2));
      p.drawLine(QPointF(6, 7), QPointF(6, 13));
      p.drawLine(QPointF(3, 10), QPointF(9, 10));
      break;
    }
    case IDB_SHOW_NOTES: {
      drawNote(p, QRectF(4.5, 0.5, 10, 11), QColor(0xD0, 0xE8, 0xFF));
      drawNote(p, QRectF(1.5, 4.5, 10, 11), QColor(0xFF, 0xF0, 0x80));
      break;
    }
    case IDB_HIDE_ALL: {
      drawNote(p, QRectF(1.5, 1.5, 11, 13), QColor(0xFF, 0xF0, 0x80));
      p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2));
      p.drawLine(QPointF(2, 14), QPointF(13, 2));
      break;
    }
    case IDB_PREFERENCES: {  // a gear
      p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
      p.setBrush(QColor(0x90, 0x90, 0xA0));
      const QPointF c(7.5, 7);
      for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45.0);
        p.drawRect(QRectF(-1.2, -6.5, 2.4, 3));
        p.restore();
      }
      p.drawEllipse(c, 4.2, 4.2);
      p.setBrush(kKeyGrey);
      p.drawEllipse(c, 1.6, 1.6);
      break;
    }
    case IDB_MY_SYSTEM: drawMonitor(p, QRectF(1.5, 1.5, 13, 9)); break;
    case IDB_QUERY: {  // a magnifier
      p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
      p.setBrush(QColor(0xD0, 0xF0, 0xFF));
      p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
      p.setPen(QPen(QColor(0x60, 0x30, 0x10), 3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
      break;
    }
    case IDB_ABOUT: {
      p.setPen(QPen(QColor(0x10, 0x30, 0x90), 1));
      p.setBrush(QColor(0x21, 0x5D, 0xC6));
      p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(7, 3, 2.2, 2.2));
      p.drawRect(QRectF(7, 6.5, 2.2, 6.5));
      break;
    }
    case IDB_BUTTON_OK: {
      p.setPen(QPen(QColor(0x00, 0x90, 0x00), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({{2, 8}, {6, 12}, {14, 3}}));
      break;
    }
    case IDB_BUTTON_CANCEL: {
      p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(3, 3), QPointF(13, 13));
      p.drawLine(QPointF(13, 3), QPointF(3, 13));
      break;
    }
    case IDB_SPLASH: {
      QLinearGradient g(0, 0, 0, h);
      g.setColorAt(0, colorRef(0xF7DFD6));
      g.setColorAt(1, colorRef(0xE39976));
      p.fillRect(0, 0, w, h, g);
      p.setPen(QPen(colorRef(0xC65D21), 2));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(1, 1, w - 2, h - 2));
      drawNote(p, QRectF(24.5, 50.5, 60, 70), QColor(0xFF, 0xF0, 0x80));
      QFont title("Verdana");
      title.setPixelSize(40);
      title.setBold(true);
      p.setFont(title);
      p.setPen(colorRef(0xC65D21));
      p.drawText(QRect(100, 40, w - 110, 60), Qt::AlignLeft | Qt::AlignVCenter, "Quorix");
      QFont small("Verdana");
      small.setPixelSize(12);
      p.setFont(small);
      p.setPen(colorRef(0x7F007F));
      p.drawText(QRect(100, 100, w - 110, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                 "Notes, reminders and\nthe network of your office");
      break;
    }
    default: break;
  }
}

QPixmap drawTrayIcon(int id, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.scale(size / 16.0, size / 16.0);
  // A note with a blue band, the client's mark.
  drawNote(p, QRectF(1.5, 1.5, 12, 13), QColor(0xFF, 0xF0, 0x80));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x21, 0x5D, 0xC6));
  p.drawRect(QRectF(2, 2, 7.5, 2.5));
  // The state badge in the lower right corner.
  QColor badge = id == IDI_DETECTING ? QColor(0xB0, 0xB0, 0xB0) : QColor(0x10, 0xA0, 0x30);
  p.setPen(QPen(QColor(0x20, 0x20, 0x20), 0.8));
  p.setBrush(badge);
  p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
  p.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap));
  if (id == IDI_DETECTING) {
    p.drawArc(QRectF(10, 10, 4, 4), 30 * 16, 300 * 16);  // searching
  } else if (id == IDI_SYNCHRONISED) {
    p.drawLine(QPointF(12, 12), QPointF(12, 10));  // clock hands
    p.drawLine(QPointF(12, 12), QPointF(13.7, 12));
  } else {
    p.drawPolyline(QPolygonF({{10.3, 12}, {11.6, 13.3}, {13.8, 10.5}}));
  }
  return QPixmap::fromImage(image);
}

}  // namespace

QSize bitmapSize(int id) {
  for (const auto& picture : kPictures) {
    if (picture.id == id) return {picture.width, picture.height};
  }
  return {};
}

QPixmap loadBitmap(int id) {
  static QMutex mutex;
  static QHash<int, QImage> cache;
  QMutexLocker lock(&mutex);
  if (auto it = cache.find(id); it != cache.end()) return QPixmap::fromImage(*it);
  const QSize size = bitmapSize(id);
  if (size.isEmpty()) return {};
  QImage image(size, QImage::Format_RGB32);
  image.fill(kKeyGrey);
  {
    QPainter p(&image);
    drawPicture(p, id, size.width(), size.height());
  }
  cache.insert(id, image);
  return QPixmap::fromImage(image);
}

QPixmap toolbarBitmap(int id) {
  const QSize size = bitmapSize(id);
  if (size.isEmpty()) return {};
  // The picture is drawn in its own coordinates, scaled to fill the
  // button's width and centred in its height, so it stays sharp.
  QImage image(kToolbarImageSize, QImage::Format_RGB32);
  image.fill(kKeyGrey);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal scale = qreal(kToolbarImageSize.width()) / size.width();
  p.translate(0, (kToolbarImageSize.height() - size.height() * scale) / 2);
  p.scale(scale, scale);
  drawPicture(p, id, size.width(), size.height());
  p.end();
  return QPixmap::fromImage(image);
}

namespace {

QPixmap replaceColour(QImage image, std::uint32_t from, std::uint32_t to) {
  const QRgb source = colorRef(from).rgb();
  const QRgb target = colorRef(to).rgb();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((line[x] & 0xFFFFFF) == (source & 0xFFFFFF)) line[x] = (line[x] & 0xFF000000) | (target & 0xFFFFFF);
    }
  }
  return QPixmap::fromImage(image);
}

}  // namespace

QPixmap mappedBitmap(int id, std::uint32_t from, std::uint32_t to) {
  return replaceColour(loadBitmap(id).toImage().convertToFormat(QImage::Format_RGB32), from, to);
}

QPixmap mapColour(const QPixmap& picture, std::uint32_t from, std::uint32_t to) {
  const QImage image = picture.toImage();
  return replaceColour(image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32),
                       from, to);
}

QIcon trayIcon(int id) {
  QIcon icon;
  icon.addPixmap(drawTrayIcon(id, 16));
  icon.addPixmap(drawTrayIcon(id, 32));
  icon.addPixmap(drawTrayIcon(id, 64));
  return icon;
}

}  // namespace quorix::widgets
