#include "Client/Quorix/inventory/views/dialog_parts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Client/Quorix/widgets/bitmaps.h"

namespace quorix::client::views {
namespace {

widgets::CHoverBitmapButton* makeButton(const QString& caption, int picture, QWidget* parent) {
  auto* button = new widgets::CHoverBitmapButton(caption, parent);
  button->LoadBitmaps(picture, picture, picture);
  button->SetBitmapPosition(1);
  button->setMinimumSize(75, 23);
  return button;
}

}  // namespace

widgets::CHoverBitmapButton* makeOkButton(QDialog* dialog, QWidget* parent) {
  auto* button = makeButton("OK", widgets::IDB_BUTTON_OK, parent);
  button->setDefault(true);
  QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
  return button;
}

widgets::CHoverBitmapButton* makeCancelButton(QDialog* dialog, QWidget* parent) {
  auto* button = makeButton("Cancel", widgets::IDB_BUTTON_CANCEL, parent);
  QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
  return button;
}

QLayout* makeButtonRow(QDialog* dialog, QWidget* parent, bool withCancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(makeOkButton(dialog, parent));
  if (withCancel) row->addWidget(makeCancelButton(dialog, parent));
  row->addStretch();
  return row;
}

QGroupBox* makeDialogFrame(QDialog* dialog) {
  auto* outer = new QVBoxLayout(dialog);
  outer->setContentsMargins(4, 4, 4, 4);
  auto* frame = new QGroupBox(dialog);
  outer->addWidget(frame);
  return frame;
}

QFont titleFont(const QWidget& widget, int points, int weight) {
  QFont font = widget.font();
  font.setPixelSize(points * widget.logicalDpiY() / 72);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

}  // namespace quorix::client::views
