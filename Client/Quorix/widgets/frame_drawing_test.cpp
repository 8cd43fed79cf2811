#include "Client/Quorix/widgets/frame_drawing.h"

#include <gtest/gtest.h>


#include "Client/Quorix/widgets/pixel_expectations.h"
#include "Client/Quorix/widgets/qt_test_application.h"

namespace quorix::widgets {
namespace {

constexpr std::uint32_t kUntouched = 0x00FF00;
constexpr std::uint32_t kBand = 0xE19373, kLine = 0xFFFF80;
constexpr std::uint32_t kC1 = 0x000011, kC2 = 0x000022, kC3 = 0x000033, kC4 = 0x000044;

template <typename Paint>
QImage paint(Paint&& draw) {
  return paintedImage(20, 16, kUntouched, draw);
}

TEST(BorderFrame, BandsInsideTheRectangleAndALineInsideTheBands) {
  testApplication();
  const QImage image = paint([](QPainter& p) { DrawBorderFrame(p, 0, 0, 20, 16, kBand, kLine, 2); });
  expectPixels(image, {
      {"top band", 10, 0, kBand},
      {"top band, second row", 10, 1, kBand},
      {"left band", 1, 8, kBand},
      {"right band", 18, 8, kBand},
      {"bottom band", 10, 14, kBand},
      {"last pixel", 19, 15, kBand},
      {"top line start", 2, 2, kLine},
      {"top line end", 17, 2, kLine},
      {"right line", 17, 8, kLine},
      {"right line end", 17, 13, kLine},
      {"bottom line", 10, 13, kLine},
      {"left line", 2, 8, kLine},
      {"inside", 3, 3, kUntouched},
      {"inside, bottom right", 16, 12, kUntouched},
  });
}

TEST(BorderFrame, RectangleOutsideTheImageIsClipped) {
  testApplication();
  // The reminders panel moves its top and right edges out of sight.
  const QImage image = paint([](QPainter& p) { DrawBorderFrame(p, 0, -2, 22, 16, kBand, kLine, 2); });
  expectPixels(image, {{"top line at row 0", 5, 0, kLine},
                       {"right line at column 19", 19, 5, kLine},
                       {"left band", 0, 5, kBand},
                       {"inside", 5, 5, kUntouched}});
}

TEST(RoundCorners, CornerPixelsAndShortLines) {
  testApplication();
  const QImage image =
      paint([](QPainter& p) { DrawRoundCorners(p, 0, 0, 20, 16, kC1, kC2, kC3, kC4, kLine); });
  expectPixels(image, {
      {"top-left c1", 0, 0, kC1},         {"top-left c1 right", 1, 0, kC1},   {"top-left c1 below", 0, 1, kC1},
      {"top-left c2", 2, 0, kC2},         {"top-left c2 below", 0, 2, kC2},   {"top-left c3", 1, 1, kC3},
      {"top-left c4", 3, 0, kC4},         {"top-left c4 below", 0, 3, kC4},   {"top-right c1", 19, 0, kC1},
      {"top-right c1 left", 18, 0, kC1},  {"top-right c2", 17, 0, kC2},       {"top-right c3", 18, 1, kC3},
      {"top-right c4", 16, 0, kC4},       {"top-right c4 below", 19, 3, kC4}, {"bottom-right c1", 19, 15, kC1},
      {"bottom-right c2", 17, 15, kC2},   {"bottom-right c3", 18, 14, kC3},   {"bottom-right c4", 19, 12, kC4},
      {"bottom-left c1", 0, 15, kC1},     {"bottom-left c3", 1, 14, kC3},     {"bottom-left c4", 0, 12, kC4},
      {"top-left line", 2, 1, kLine},     {"top-left line end", 4, 1, kLine}, {"top-left line stops", 5, 1, kUntouched},
      {"top-left down", 1, 4, kLine},     {"top-left down stops", 1, 5, kUntouched},
      {"top-right line", 17, 1, kLine},   {"top-right line end", 15, 1, kLine},
      {"top-right line stops", 14, 1, kUntouched},
      {"top-right down", 18, 4, kLine},   {"bottom-right line", 15, 14, kLine},
      {"bottom-right line stops", 14, 14, kUntouched},
      {"bottom-right up", 18, 11, kLine}, {"bottom-right up stops", 18, 10, kUntouched},
      {"bottom-left line", 4, 14, kLine}, {"bottom-left up", 1, 11, kLine},
      {"bottom-left up stops", 1, 10, kUntouched},
      {"middle untouched", 10, 8, kUntouched},
  });
}

}  // namespace
}  // namespace quorix::widgets
