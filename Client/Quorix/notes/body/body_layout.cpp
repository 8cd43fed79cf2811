#include "Client/Quorix/notes/body/body_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>

#include "Client/Quorix/notes/body/body_objects.h"

namespace quorix::client::body {

namespace {
constexpr const char* kRegisteredMark = "qx-body-objects";
constexpr qreal kIconSize = 32;

QString shownName(const QTextFormat& format) {
  QString name = format.property(kFileName).toString();
  if (name.size() > 24) name = name.left(21) + QStringLiteral("...");
  return name;
}
}  // namespace

QSizeF BodyObjectPainter::intrinsicSize(QTextDocument* document, int, const QTextFormat& format) {
  if (format.objectType() != kAttachmentObject) return {0, 0};
  const QFontMetricsF metrics(document->defaultFont());
  const qreal width = std::max(kIconSize, metrics.horizontalAdvance(shownName(format))) + 6;
  return {width, kIconSize + metrics.height() + 4};
}

void BodyObjectPainter::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                                   const QTextFormat& format) {
  if (format.objectType() != kAttachmentObject) return;
  painter->save();
  // A sheet of paper with a folded corner: the attached file.
  const QRectF icon(rect.center().x() - kIconSize / 2 + 4, rect.top() + 2, kIconSize - 8, kIconSize - 2);
  QPolygonF sheet;
  sheet << icon.topLeft() << QPointF(icon.right() - 8, icon.top()) << QPointF(icon.right(), icon.top() + 8)
        << icon.bottomRight() << icon.bottomLeft();
  painter->setPen(QPen(QColor(80, 80, 80), 1));
  painter->setBrush(Qt::white);
  painter->drawPolygon(sheet);
  painter->drawLine(QPointF(icon.right() - 8, icon.top()), QPointF(icon.right() - 8, icon.top() + 8));
  painter->drawLine(QPointF(icon.right() - 8, icon.top() + 8), QPointF(icon.right(), icon.top() + 8));
  for (int line = 0; line < 4; ++line) {
    const qreal y = icon.top() + 12 + line * 4;
    painter->drawLine(QPointF(icon.left() + 4, y), QPointF(icon.right() - 4, y));
  }
  painter->setFont(document->defaultFont());
  painter->setPen(Qt::black);
  painter->drawText(QRectF(rect.left(), rect.top() + kIconSize + 2, rect.width(), rect.height() - kIconSize - 2),
                    Qt::AlignHCenter | Qt::AlignTop, shownName(format));
  painter->restore();
}

void registerBodyObjects(QTextDocument& document) {
  if (document.property(kRegisteredMark).toBool()) return;
  auto* painter = new BodyObjectPainter(&document);
  document.documentLayout()->registerHandler(kAttachmentObject, painter);
  document.documentLayout()->registerHandler(kKeptGroupObject, painter);
  document.setProperty(kRegisteredMark, true);
}

}  // namespace quorix::client::body
