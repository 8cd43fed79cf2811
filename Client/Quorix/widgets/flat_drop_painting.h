// The flat look of the drop-down controls (the flat combo box and the flat
// date-time control): a 1-pixel frame, an inner band just inside it, a
// separator line, a coloured drop button at the right and the small drop
// arrow picture on it. Colours are COLORREF values.
#pragma once

#include <QPainter>
#include <QRect>
#include <cstdint>

namespace quorix::widgets {

struct FlatDropColours {
  std::uint32_t frame = 0x000000;
  std::uint32_t band = 0xFFFFFF;
  std::uint32_t button = 0xFFFFFF;
};

// Frame, inner band, separator, button and arrow over `area` (its own
// coordinates start at area's top-left), drawn over what the control painted.
void PaintFlatDropFrame(QPainter& dc, const QRect& area, const FlatDropColours& colours);

// The drop arrow's top-left corner for an area of the given size.
QPoint flatDropArrowPosition(QSize area);

}  // namespace quorix::widgets
