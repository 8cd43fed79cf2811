// Image tests of the painting helpers: a table of pixels and the colour each
// must have after the painting, checked with the row's name in the message.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <initializer_list>

#include "Client/Quorix/widgets/colorref.h"

namespace quorix::widgets {

struct PixelCase {
  const char* name;
  int x;
  int y;
  std::uint32_t colour;  // COLORREF
};

inline void expectPixels(const QImage& image, std::initializer_list<PixelCase> cases) {
  for (const PixelCase& c : cases) {
    EXPECT_EQ(toColorRef(image.pixelColor(c.x, c.y)), c.colour) << c.name << " at (" << c.x << ", " << c.y << ")";
  }
}

// An image of one colour (the colour the painting must leave alone), painted
// by `paint` with a QPainter.
template <typename Paint>
QImage paintedImage(int width, int height, std::uint32_t untouched, Paint&& paint) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colorRef(untouched));
  QPainter painter(&image);
  paint(painter);
  return image;
}

}  // namespace quorix::widgets
