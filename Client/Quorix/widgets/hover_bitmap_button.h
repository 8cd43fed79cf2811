// CHoverBitmapButton: the push button of the client's dialogs. It draws a
// small picture beside its caption, lights up while the pointer is over it or
// while it has the focus, looks pressed while the left button is held, shows
// an embossed caption when disabled, and has an optional flat look in the
// client's blue colours. The face is not filled: frame, picture and caption
// are drawn over whatever is behind the button.
#pragma once

#include <QPixmap>
#include <QPushButton>
#include <cstdint>

namespace quorix::widgets {

class CHoverBitmapButton : public QPushButton {
  Q_OBJECT
 public:
  enum FrameState { Idle = 0, Pressed = 1, Hot = 2 };

  explicit CHoverBitmapButton(const QString& caption = QString(), QWidget* parent = nullptr);

  CHoverBitmapButton& SetFlatLook(bool flat);
  // Plain pictures are loaded as they are; otherwise grey 0xC0C0C0 in them
  // becomes the button's face colour (or the colour a load asks for).
  CHoverBitmapButton& SetPlainBitmaps(bool plain);
  CHoverBitmapButton& SetBitmapPosition(int position);  // 0 right, 1 left, 2 above, 3 below the caption
  int GetBitmapPosition() const { return bitmapPosition_; }
  bool plainBitmaps() const { return plainPictures_; }

  // Drops the pictures loaded before, then loads them by resource id (0:
  // none for hot and disabled), as they are or with grey 0xC0C0C0 mapped to
  // `mapTo` (default: the button face colour). Returns false as soon as one
  // picture is missing; the pictures loaded before it stay.
  bool LoadBitmaps(int normalId, int hotId = 0, int disabledId = 0, std::int64_t mapTo = -1);
  // The same for pictures the caller drew (a null hot or disabled picture:
  // none). False when the normal picture is null.
  bool LoadBitmaps(const QPixmap& normal, const QPixmap& hot = {}, const QPixmap& disabled = {},
                   std::int64_t mapTo = -1);

  // The tool look of toolbar buttons, and its checked (held down) state.
  int toolLook = 0;
  bool checked = false;

  FrameState frameState() const { return frameState_; }
  bool highlighted() const { return highlighted_; }
  bool held() const { return held_; }
  bool hasHoverTracking() const { return tracking_; }

  static constexpr std::uint32_t kFlatIdleFrame = 0xEEBAA6;
  static constexpr std::uint32_t kFlatActiveFrame = 0xC65D21;
  static constexpr std::uint32_t kFlatCaption = 0xC65D21;
  static constexpr std::uint32_t kFocusCaption = 0xFF0000;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void redrawNow();
  void drawFrame(QPainter& painter, const QRect& rect, FrameState state) const;
  // The colour grey becomes in pictures that are not plain.
  std::uint32_t mapTarget(std::int64_t mapTo) const;

  bool flatLook_ = false;
  bool plainPictures_ = false;
  bool highlighted_ = false;
  QPixmap normal_, hot_, disabled_;
  int bitmapPosition_ = 0;
  bool disabledState_ = false;
  bool hasFocus_ = false;
  bool held_ = false;
  FrameState frameState_ = Idle;
  bool tracking_ = false;
};

}  // namespace quorix::widgets
