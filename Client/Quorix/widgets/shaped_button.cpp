#include "Client/Quorix/widgets/shaped_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "Client/Quorix/widgets/bitmaps.h"
#include "Client/Quorix/widgets/dialog_painting.h"

namespace quorix::widgets {

CShapedButton::CShapedButton(QWidget* parent) : QPushButton(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);  // the background is never erased
  setAttribute(Qt::WA_NoSystemBackground);
  setFlat(true);
}

CShapedButton::~CShapedButton() { releaseCapture(); }

bool CShapedButton::SetShape(int bitmapId, std::uint32_t key) {
  return SetShape(loadBitmap(bitmapId).toImage(), key);
}

bool CShapedButton::SetShape(const QImage& shape, std::uint32_t key) {
  hitRegion_ = QRegion();
  haveHitRegion_ = false;
  shape_ = shape;
  key_ = key;
  QRegion window;
  if (!BitmapToRegion(shape, key, window)) return false;
  QRegion hit;
  if (!BitmapToRegion(shape, key, hit)) return false;
  hitRegion_ = hit;
  haveHitRegion_ = true;
  setMask(window);
  return true;
}

bool CShapedButton::LoadBitmaps(int normalId, int hoverId, int pressedId) {
  normal_ = hoverPicture_ = pressedPicture_ = QPixmap();
  normal_ = loadBitmap(normalId);
  if (normal_.isNull()) return false;
  if (hoverId != 0 && (hoverPicture_ = loadBitmap(hoverId)).isNull()) return false;
  if (pressedId != 0 && (pressedPicture_ = loadBitmap(pressedId)).isNull()) return false;
  update();
  return true;
}

bool CShapedButton::LoadBitmaps(const QPixmap& normal, const QPixmap& hover, const QPixmap& pressed) {
  normal_ = normal;
  hoverPicture_ = hover;
  pressedPicture_ = pressed;
  update();
  return !normal.isNull();
}

bool CShapedButton::inside(QPoint point) const { return haveHitRegion_ && hitRegion_.contains(point); }

bool CShapedButton::hitButton(const QPoint& pos) const {
  return haveHitRegion_ ? hitRegion_.contains(pos) : QPushButton::hitButton(pos);
}

void CShapedButton::capture() {
  if (capturing_) return;
  grabMouse();
  capturing_ = true;
}

void CShapedButton::releaseCapture() {
  if (!capturing_) return;
  releaseMouse();
  capturing_ = false;
}

void CShapedButton::dropOutside() {
  hover_ = false;
  pressed_ = false;
  if (capturing_) {
    releaseCapture();
    update();
  }
}

void CShapedButton::mouseMoveEvent(QMouseEvent* event) {
  if (haveHitRegion_) {
    if (inside(event->position().toPoint())) {
      capture();
      if (!hover_) {
        hover_ = true;
        update();
      }
    } else {
      pressed_ = false;
      releaseCapture();
      if (hover_) {
        hover_ = false;
        update();
      }
    }
  }
  QPushButton::mouseMoveEvent(event);
}

void CShapedButton::mousePressEvent(QMouseEvent* event) {
  if (haveHitRegion_ && event->button() == Qt::LeftButton) {
    if (inside(event->position().toPoint())) {
      pressed_ = true;
      capture();
      hover_ = true;
      update();
    } else {
      dropOutside();
    }
  }
  QPushButton::mousePressEvent(event);
}

void CShapedButton::mouseReleaseEvent(QMouseEvent* event) {
  if (haveHitRegion_ && event->button() == Qt::LeftButton) {
    if (inside(event->position().toPoint())) {
      pressed_ = false;
    } else {
      dropOutside();
    }
  }
  // The button's own release ends the press and, inside the shape, clicks
  // once.
  QPushButton::mouseReleaseEvent(event);
}

void CShapedButton::focusInEvent(QFocusEvent* event) {
  QPushButton::focusInEvent(event);
  // Getting the focus shows the normal picture until the pointer moves.
  pressed_ = false;
  hover_ = false;
  releaseCapture();
  update();
}

void CShapedButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  releaseCapture();
  update();
}

void CShapedButton::paintEvent(QPaintEvent*) {
  const QPixmap* picture = &normal_;
  if (!hover_) {
    pressed_ = false;
  } else {
    picture = (isDown() || hasFocus() || pressed_) ? &pressedPicture_ : &hoverPicture_;
  }
  if (picture->isNull()) return;
  QPainter painter(this);
  if (!shape_.isNull()) {
    QRegion clip;
    if (!BitmapToRegion(shape_, key_, clip)) return;
    painter.setClipRegion(clip);
  }
  const QSize size = picture->size().boundedTo(this->size());
  painter.drawPixmap(QPoint(0, 0), *picture, QRect(QPoint(0, 0), size));
}

}  // namespace quorix::widgets
