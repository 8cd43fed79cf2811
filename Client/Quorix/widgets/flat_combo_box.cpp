#include "Client/Quorix/widgets/flat_combo_box.h"

#include <QPainter>

namespace quorix::widgets {

CFlatComboBox::CFlatComboBox(QWidget* parent) : QComboBox(parent) { setEditable(false); }

void CFlatComboBox::SetColors(std::uint32_t frame, std::uint32_t band, std::uint32_t button) {
  colours_ = {frame, band, button};
}

void CFlatComboBox::paintEvent(QPaintEvent* event) {
  QComboBox::paintEvent(event);
  QPainter painter(this);
  PaintFlatDropFrame(painter, rect(), colours_);
}

}  // namespace quorix::widgets
