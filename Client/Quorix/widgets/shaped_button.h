// CShapedButton: a push button cut to the outline of a picture. Its window
// is masked to the non-key pixels of a shape picture, so that a click on a
// key-coloured pixel reaches the window underneath, and it shows one of
// three pictures: normal, hover (the pointer inside the shape) or pressed
// (held down, or hovered while it has the focus). A state whose picture is
// not loaded draws nothing, and the background is never erased, so the
// button keeps what it showed before.
#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QRegion>
#include <cstdint>

namespace quorix::widgets {

class CShapedButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CShapedButton(QWidget* parent = nullptr);
  ~CShapedButton() override;

  // Masks the button to the shape picture's pixels that are not the key
  // colour (COLORREF). False when the picture is missing.
  bool SetShape(int bitmapId, std::uint32_t key);
  bool SetShape(const QImage& shape, std::uint32_t key);
  // Loads the pictures by resource id (0: none for hover and pressed);
  // false as soon as one is missing.
  bool LoadBitmaps(int normalId, int hoverId = 0, int pressedId = 0);
  bool LoadBitmaps(const QPixmap& normal, const QPixmap& hover = {}, const QPixmap& pressed = {});

  bool isHover() const { return hover_; }
  bool isPressedInside() const { return pressed_; }
  bool isCapturing() const { return capturing_; }
  const QRegion& hitRegion() const { return hitRegion_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  bool inside(QPoint point) const;
  void capture();
  void releaseCapture();
  // A button press or release outside the shape: no hover, not pressed, the
  // capture released.
  void dropOutside();

  QRegion hitRegion_;
  bool haveHitRegion_ = false;
  QImage shape_;
  std::uint32_t key_ = 0xFFFFFF;
  bool hover_ = false;
  bool capturing_ = false;
  bool pressed_ = false;
  QPixmap normal_, hoverPicture_, pressedPicture_;
};

}  // namespace quorix::widgets
