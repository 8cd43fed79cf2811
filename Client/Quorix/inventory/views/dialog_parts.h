// What the administrator dialogs share: their OK and Cancel picture
// buttons, the frame round the whole dialog, and the fonts of their titles.
#pragma once

#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QLayout>

#include "Client/Quorix/widgets/hover_bitmap_button.h"

namespace quorix::client::views {

// OK (the default button) or Cancel, with its picture left of the caption.
widgets::CHoverBitmapButton* makeOkButton(QDialog* dialog, QWidget* parent);
widgets::CHoverBitmapButton* makeCancelButton(QDialog* dialog, QWidget* parent);

// OK and, when asked, Cancel side by side in the middle of a row.
QLayout* makeButtonRow(QDialog* dialog, QWidget* parent, bool withCancel = true);

// The frame without text round the whole dialog; controls go inside it.
QGroupBox* makeDialogFrame(QDialog* dialog);

// A dialog font of the given point size and weight (400 normal, 600 bold).
QFont titleFont(const QWidget& widget, int points, int weight);

}  // namespace quorix::client::views
