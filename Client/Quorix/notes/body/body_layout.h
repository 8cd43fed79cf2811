// How the objects of a note body take room and are drawn in a text
// document: an attached file as its icon with the file's name under it, a
// kept group as nothing at all.
#pragma once

#include <QObject>
#include <QTextObjectInterface>

class QTextDocument;

namespace quorix::client::body {

class BodyObjectPainter : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)
 public:
  using QObject::QObject;
  QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                  const QTextFormat& format) override;
};

// Installs the painter on the document's layout (once per document).
void registerBodyObjects(QTextDocument& document);

}  // namespace quorix::client::body
