// CPaintedDialog: the base of the client's painted dialogs. It has no system
// frame: it paints its own caption band, border and close button around a
// light-blue client area, draws a 1-pixel border of 0xEEBAA6 around the
// controls the dialog chooses, colours its controls (edits and buttons
// 0x7F007F on 0xFFEFEF, static texts 0xC65D21 on 0xF7DFD6), ends as Cancel on
// a click inside the close button's circle, and moves with the pointer when
// its caption is dragged. The caption shows the window title.
//
// The client area is the widget's contents rectangle: derived dialogs lay
// their controls out inside it with a layout, or place them in client
// coordinates on clientWidget(), a transparent child that covers it.
#pragma once

#include <QDialog>
#include <QPointer>
#include <vector>

#include "Client/Quorix/widgets/caption_drag.h"
#include "Client/Quorix/widgets/dialog_painting.h"

namespace quorix::widgets {

class CPaintedDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CPaintedDialog(QWidget* parent = nullptr);

  // The transparent child covering the client area.
  QWidget* clientWidget() const { return client_; }
  // Sizes the window so that its client area is `client`.
  void setClientSize(QSize client);
  QSize clientSize() const { return contentsRect().size(); }

  // Draws the control border around `control` (a descendant) at every paint.
  void addBorderedControl(QWidget* control);

  // Painting passes of the caption (tests: repainted after activation).
  int captionPaints() const { return captionPaints_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  CaptionDrag drag_;
  QWidget* client_ = nullptr;
  std::vector<QPointer<QWidget>> bordered_;
  int captionPaints_ = 0;
};

// The painted-dialog look applied to any dialog: the client colours above on
// the widget's palette. CPaintedDialog calls it on itself.
void applyPaintedDialogColours(QWidget* dialog);

// Fills the dialog's client area; nothing for a null dialog.
void PaintDialogBackground(const CPaintedDialog* dialog, QPainter& dc);
// Paints the dialog's caption, frame and close button; nothing for a null
// dialog.
void PaintDialogCaption(const CPaintedDialog* dialog, QPainter& dc);
// Ends the dialog with Cancel when the point (global coordinates) lies
// inside the close button's circle. The hit-test code is not looked at.
void HitTestDialogClose(CPaintedDialog* dialog, int hitTest, QPoint globalPoint);
// DrawControlBorder around a descendant control of the dialog, in the
// dialog's client coordinates; nothing for a null control.
void DrawControlBorder(const CPaintedDialog* dialog, const QWidget* control, QPainter& dc, std::uint32_t colour);

}  // namespace quorix::widgets
