#include "Client/Quorix/widgets/in_place_edit.h"

#include <QKeyEvent>

#include "Client/Quorix/widgets/system_metrics.h"
#include "Client/Quorix/widgets/window_message.h"

namespace quorix::widgets {

CInPlaceEdit::CInPlaceEdit(QWidget* parent) : QLineEdit(parent) {}

void CInPlaceEdit::SetEditFont() {
  if (!fontMade_) {
    editFont_ = QFont(QStringLiteral("Times New Roman"));
    editFont_.setPixelSize(pointsToPixels(10));
    editFont_.setWeight(QFont::Bold);
    editFont_.setItalic(false);
    editFont_.setUnderline(false);
    editFont_.setStrikeOut(false);
    fontMade_ = true;
  }
  setFont(editFont_);
}

bool CInPlaceEdit::event(QEvent* event) {
  // Tab ends the edit here instead of moving the focus on.
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      hide();
      event->accept();
      return true;
    }
  }
  return QLineEdit::event(event);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    hide();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  hide();
  postWindowMessage(parentWidget(), UM_INPLACE_EDIT_DONE, 0, 0);
}

}  // namespace quorix::widgets
