// CInPlaceEdit: an edit field that a window shows over a piece of itself to
// let the user type a value. Enter or Tab hides it (the key is not typed);
// losing the focus, also by being hidden, hides it and posts
// UM_INPLACE_EDIT_DONE to the parent, which reads the text and decides what
// to do: exactly one message per ending.
#pragma once

#include <QLineEdit>

namespace quorix::widgets {

inline constexpr int UM_INPLACE_EDIT_DONE = 1034;  // WM_USER + 10

class CInPlaceEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CInPlaceEdit(QWidget* parent = nullptr);

  // Bold 10-point "Times New Roman", made on the first call and set on the
  // edit.
  void SetEditFont();
  bool hasEditFont() const { return fontMade_; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QFont editFont_;
  bool fontMade_ = false;
};

}  // namespace quorix::widgets
