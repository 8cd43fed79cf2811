#include "Client/Quorix/widgets/hover_bitmap_button.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/colorref.h"

namespace quorix::widgets {

CHoverBitmapButton::CHoverBitmapButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setAttribute(Qt::WA_Hover, true);
  disabledState_ = !isEnabled();
}

CHoverBitmapButton& CHoverBitmapButton::SetFlatLook(bool flat) {
  flatLook_ = flat;
  return *this;
}

CHoverBitmapButton& CHoverBitmapButton::SetPlainBitmaps(bool plain) {
  plainPictures_ = plain;
  return *this;
}

CHoverBitmapButton& CHoverBitmapButton::SetBitmapPosition(int position) {
  bitmapPosition_ = position;
  return *this;
}

std::uint32_t CHoverBitmapButton::mapTarget(std::int64_t mapTo) const {
  return mapTo >= 0 ? static_cast<std::uint32_t>(mapTo) : toColorRef(palette().color(QPalette::Button));
}

bool CHoverBitmapButton::LoadBitmaps(int normalId, int hotId, int disabledId, std::int64_t mapTo) {
  normal_ = hot_ = disabled_ = QPixmap();
  const auto load = [&](int id) {
    return plainPictures_ ? loadBitmap(id) : mappedBitmap(id, 0xC0C0C0, mapTarget(mapTo));
  };
  normal_ = load(normalId);
  if (normal_.isNull()) return false;
  if (hotId != 0 && (hot_ = load(hotId)).isNull()) return false;
  if (disabledId != 0 && (disabled_ = load(disabledId)).isNull()) return false;
  update();
  return true;
}

bool CHoverBitmapButton::LoadBitmaps(const QPixmap& normal, const QPixmap& hot, const QPixmap& disabled,
                                     std::int64_t mapTo) {
  const auto load = [&](const QPixmap& picture) {
    return plainPictures_ || picture.isNull() ? picture : mapColour(picture, 0xC0C0C0, mapTarget(mapTo));
  };
  normal_ = load(normal);
  hot_ = load(hot);
  disabled_ = load(disabled);
  update();
  return !normal.isNull();
}

void CHoverBitmapButton::redrawNow() { repaint(); }

void CHoverBitmapButton::enterEvent(QEnterEvent* event) {
  QPushButton::enterEvent(event);
  tracking_ = true;
  held_ = (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0 && isDown();
  frameState_ = held_ ? Pressed : Hot;
  highlighted_ = true;
  redrawNow();
}

void CHoverBitmapButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  tracking_ = false;
  frameState_ = Idle;
  held_ = false;
  highlighted_ = false;
  redrawNow();
}

void CHoverBitmapButton::focusInEvent(QFocusEvent* event) {
  frameState_ = held_ ? Pressed : Hot;
  hasFocus_ = true;
  highlighted_ = true;
  QPushButton::focusInEvent(event);
  redrawNow();
}

void CHoverBitmapButton::focusOutEvent(QFocusEvent* event) {
  frameState_ = Idle;
  hasFocus_ = false;
  highlighted_ = false;
  QPushButton::focusOutEvent(event);
  redrawNow();
}

void CHoverBitmapButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QPushButton::mousePressEvent(event);
  held_ = true;
  highlighted_ = false;
  if (hasFocus()) {
    frameState_ = Pressed;
    setDown(true);
    redrawNow();
  } else {
    setDown(true);
    setFocus(Qt::MouseFocusReason);  // the focus handler draws it pressed
  }
}

void CHoverBitmapButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !held_) return QPushButton::mouseReleaseEvent(event);
  held_ = false;
  highlighted_ = true;
  setDown(false);
  if (hasFocus()) {
    frameState_ = Hot;
    redrawNow();
  } else {
    setFocus(Qt::MouseFocusReason);
  }
  // One click per release of a press that began on the button.
  emit clicked(false);
}

void CHoverBitmapButton::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QPushButton::mouseDoubleClickEvent(event);
  held_ = true;
  if (hasFocus()) {
    frameState_ = Pressed;
    setDown(true);
    redrawNow();
    frameState_ = Idle;
  } else {
    setFocus(Qt::MouseFocusReason);
  }
}

void CHoverBitmapButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) disabledState_ = !isEnabled();
  QPushButton::changeEvent(event);
}

void CHoverBitmapButton::drawFrame(QPainter& painter, const QRect& rect, FrameState state) const {
  QColor topLeft, bottomRight;
  if (flatLook_) {
    topLeft = bottomRight = colorRef(state == Idle ? kFlatIdleFrame : kFlatActiveFrame);
  } else {
    const QPalette& p = palette();
    switch (state) {
      case Idle: topLeft = bottomRight = p.color(QPalette::Button); break;
      case Pressed:
        topLeft = p.color(QPalette::Dark);
        bottomRight = p.color(QPalette::Light);
        break;
      case Hot:
        topLeft = p.color(QPalette::Light);
        bottomRight = p.color(QPalette::Dark);
        break;
    }
  }
  const QRect r = rect.adjusted(0, 0, -1, -1);
  painter.setPen(topLeft);
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  painter.setPen(bottomRight);
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
}

void CHoverBitmapButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QString caption = text();
  int format = Qt::TextSingleLine | Qt::TextShowMnemonic;
  switch (bitmapPosition_) {
    case 0:
    case 1: format |= Qt::AlignVCenter; break;
    case 2: format |= Qt::AlignHCenter | Qt::AlignBottom; break;
    default: format |= Qt::AlignHCenter | Qt::AlignTop; break;
  }
  if (bitmapPosition_ <= 1) format |= Qt::AlignLeft;
  QRect area = rect();
  if (toolLook == 0 || frameState_ != Idle) drawFrame(painter, area, frameState_);
  area.adjust(5, 2, -5, -2);

  QColor captionColour = hasFocus_ ? colorRef(kFocusCaption) : palette().color(QPalette::WindowText);
  const QPixmap* picture = &normal_;
  if (hasFocus_ && !hot_.isNull()) picture = &hot_;
  if (highlighted_ && !hot_.isNull()) picture = &hot_;
  disabledState_ = !isEnabled();
  if (disabledState_) {
    picture = &disabled_;
  } else if (held_) {
    area.translate(1, 1);
  }

  QRect captionRect = area;
  if (!picture->isNull()) {
    QRect pictureRect = area;
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(QString(caption).remove(QLatin1Char('&')));
    const QSize size = picture->size();
    const auto centre = [](int space, int extent) { return (space - extent) / 2; };
    if (toolLook != 0) {
      painter.drawPixmap(0, 0, *picture);
      drawFrame(painter, rect(), checked ? Pressed : frameState_);
      if (!checked && frameState_ == Idle) {
        // Idle tools have no frame: draw the picture again over the idle frame.
        painter.drawPixmap(0, 0, *picture);
      }
    } else {
      switch (bitmapPosition_) {
        case 0:
          pictureRect.setLeft(pictureRect.left() + textWidth + 5);
          pictureRect.setTop(area.top() + centre(area.height(), size.height()));
          break;
        case 1:
          captionRect.setLeft(captionRect.left() + size.width() + 5);
          pictureRect.setTop(area.top() + centre(area.height(), size.height()));
          break;
        case 2: pictureRect.setLeft(area.left() + centre(area.width(), size.width())); break;
        default:
          pictureRect.setTop(pictureRect.top() + metrics.height() + 5);
          pictureRect.setLeft(area.left() + centre(area.width(), size.width()));
          break;
      }
      painter.drawPixmap(pictureRect.topLeft(), *picture, QRect(0, 0, std::min(size.width(), pictureRect.width()),
                                                                 std::min(size.height(), area.height())));
    }
  }
  if (disabledState_) {
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(captionRect.translated(1, 1), format, caption);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawText(captionRect, format, caption);
  } else {
    painter.setPen(flatLook_ ? colorRef(kFlatCaption) : captionColour);
    painter.drawText(captionRect, format, caption);
  }
}

}  // namespace quorix::widgets
