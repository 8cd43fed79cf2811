#include "Client/Quorix/widgets/painted_dialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "Client/Quorix/widgets/colorref.h"

namespace quorix::widgets {

void applyPaintedDialogColours(QWidget* dialog) {
  QPalette palette = dialog->palette();
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Window, colorRef(kDialogFill));
    palette.setColor(group, QPalette::WindowText, colorRef(kTitleText));
    palette.setColor(group, QPalette::Base, colorRef(kEditFill));
    palette.setColor(group, QPalette::Text, colorRef(kEditText));
    palette.setColor(group, QPalette::Button, colorRef(kEditFill));
    palette.setColor(group, QPalette::ButtonText, colorRef(kEditText));
  }
  dialog->setPalette(palette);
}

CPaintedDialog::CPaintedDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  const CaptionMetrics m = dialogCaptionMetrics();
  setContentsMargins(m.fx, m.c + 2 * m.fy, m.fx, m.fy);
  applyPaintedDialogColours(this);
  client_ = new QWidget(this);
  client_->setGeometry(contentsRect());
}

void CPaintedDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  client_->setGeometry(contentsRect());
}

void CPaintedDialog::setClientSize(QSize client) {
  const QMargins margins = contentsMargins();
  resize(client.width() + margins.left() + margins.right(), client.height() + margins.top() + margins.bottom());
}

void CPaintedDialog::addBorderedControl(QWidget* control) {
  if (control != nullptr) bordered_.emplace_back(control);
}

void CPaintedDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ++captionPaints_;
  PaintDialogBackground(this, painter);
  for (const auto& control : bordered_) DrawControlBorder(this, control, painter, kControlBorder);
  PaintDialogCaption(this, painter);
}

void CPaintedDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowTitleChange) update();
}

void CPaintedDialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !contentsRect().contains(event->position().toPoint())) {
    HitTestDialogClose(this, 0, event->globalPosition().toPoint());
    // A drag that starts elsewhere on the caption band moves the dialog.
    if (event->position().y() < contentsRect().top()) drag_.press(event->globalPosition().toPoint());
    event->accept();
    return;
  }
  QDialog::mousePressEvent(event);
}

void CPaintedDialog::mouseMoveEvent(QMouseEvent* event) {
  if (drag_.move(this, event)) return;
  QDialog::mouseMoveEvent(event);
}

void CPaintedDialog::mouseReleaseEvent(QMouseEvent* event) {
  drag_.release();
  QDialog::mouseReleaseEvent(event);
}

void PaintDialogBackground(const CPaintedDialog* dialog, QPainter& dc) {
  if (dialog == nullptr) return;
  const QRect client = dialog->contentsRect();
  dc.save();
  dc.translate(client.topLeft());
  dc.setClipRect(QRect(QPoint(0, 0), client.size()));
  PaintDialogBackground(dc, client.size(), dialogCaptionMetrics());
  dc.restore();
}

void PaintDialogCaption(const CPaintedDialog* dialog, QPainter& dc) {
  if (dialog == nullptr) return;
  PaintDialogCaption(dc, dialog->clientSize(), dialog->width(), dialog->windowTitle(), dialogCaptionMetrics());
}

void HitTestDialogClose(CPaintedDialog* dialog, int, QPoint globalPoint) {
  if (dialog == nullptr) return;
  if (DialogCloseButtonHit(dialog->mapFromGlobal(globalPoint), dialog->width(), dialogCaptionMetrics())) {
    dialog->reject();
  }
}

void DrawControlBorder(const CPaintedDialog* dialog, const QWidget* control, QPainter& dc, std::uint32_t colour) {
  if (dialog == nullptr || control == nullptr) return;
  const QRect inDialog(control->mapTo(dialog, QPoint(0, 0)), control->size());
  DrawControlBorder(dc, inDialog, colour);
}

}  // namespace quorix::widgets
