// Colours as the client's tables give them: COLORREF values 0x00BBGGRR.
#pragma once

#include <QColor>
#include <cstdint>

namespace quorix::widgets {

inline QColor colorRef(std::uint32_t value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

inline std::uint32_t toColorRef(const QColor& color) {
  return static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8) |
         (static_cast<std::uint32_t>(color.blue()) << 16);
}

}  // namespace quorix::widgets
