#include "Client/Quorix/widgets/flat_date_time_ctrl.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/gdi_drawing.h"
#include "Client/Quorix/widgets/system_metrics.h"

namespace quorix::widgets {
namespace {

constexpr int kEdge = 2;  // the sunken edge around the client area

}  // namespace

CFlatDateTimeCtrl::CFlatDateTimeCtrl(QWidget* parent) : QDateTimeEdit(parent) {
  setCalendarPopup(true);
  setButtonSymbols(QAbstractSpinBox::NoButtons);
  setFrame(false);
  SetColors(colours_.frame, colours_.band, colours_.button);
}

void CFlatDateTimeCtrl::SetColors(std::uint32_t frame, std::uint32_t band, std::uint32_t button) {
  colours_ = {frame, band, button};
  // The text field shows the band colour behind the text.
  QPalette palette = lineEdit()->palette();
  palette.setColor(QPalette::Base, colorRef(band));
  lineEdit()->setPalette(palette);
}

QRect CFlatDateTimeCtrl::clientRect() const { return rect().adjusted(kEdge, kEdge, -kEdge, -kEdge); }

QRect CFlatDateTimeCtrl::dropButtonRect() const {
  const QRect client = clientRect();
  const int v = GetSystemMetrics(SM_CXVSCROLL);
  return QRect(client.right() + 1 - v, client.top(), v, client.height());
}

void CFlatDateTimeCtrl::placeTextField() {
  const QRect client = clientRect();
  const int v = GetSystemMetrics(SM_CXVSCROLL);
  lineEdit()->setGeometry(client.left() + 1, client.top(), std::max(0, client.width() - v - 2), client.height());
}

void CFlatDateTimeCtrl::resizeEvent(QResizeEvent* event) {
  QDateTimeEdit::resizeEvent(event);
  placeTextField();
}

void CFlatDateTimeCtrl::changeEvent(QEvent* event) {
  QDateTimeEdit::changeEvent(event);
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) placeTextField();
}

void CFlatDateTimeCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The window: band colour, frame, band, separator, button and arrow.
  painter.fillRect(rect(), colorRef(colours_.band));
  PaintFlatDropFrame(painter, rect(), colours_);

  // The client area, inside the edge: band, separator, button and arrow.
  const QRect client = clientRect();
  const int v = GetSystemMetrics(SM_CXVSCROLL);
  const int R = client.width(), H = client.height();
  painter.save();
  painter.translate(client.topLeft());
  painter.setClipRect(QRect(0, 0, R, H));
  painter.fillRect(QRect(0, 0, R, H), colorRef(colours_.band));
  lineExcludingEnd(painter, {R - v, 0}, {R - v, H}, colours_.frame);
  fillRectXYWH(painter, R - v + 1, 0, v + 1, H, colours_.button);
  painter.drawPixmap(flatDropArrowPosition(client.size()), loadBitmap(IDB_DROP_ARROW));
  painter.restore();
}

void CFlatDateTimeCtrl::mousePressEvent(QMouseEvent* event) {
  if (dropButtonRect().contains(event->position().toPoint())) {
    // The calendar opens from the right end of the control, whatever width
    // the style gives its own drop button.
    const QPointF end(width() - 3, height() / 2.0);
    QMouseEvent press(event->type(), end, mapToGlobal(end), event->button(), event->buttons(), event->modifiers());
    QDateTimeEdit::mousePressEvent(&press);
    event->setAccepted(press.isAccepted());
    return;
  }
  QDateTimeEdit::mousePressEvent(event);
}

}  // namespace quorix::widgets
