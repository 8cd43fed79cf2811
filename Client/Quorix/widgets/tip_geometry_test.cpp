#include "Client/Quorix/widgets/tip_geometry.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "Client/Quorix/widgets/pixel_expectations.h"
#include "Client/Quorix/widgets/qt_test_application.h"

namespace quorix::widgets {
namespace {

TEST(TipGeometry, WindowSizeAroundTheContent) {
  const struct {
    const char* name;
    std::uint32_t style;
    int border;
    QSize window;
    QPoint text;
  } cases[] = {
      {"plain rectangle", 0, 1, {106, 56}, {2, 2}},
      {"shadow", TIPS_SHADOW, 1, {109, 59}, {2, 2}},
      {"balloon", TIPS_BALLOON, 1, {110, 60}, {4, 4}},
      {"every owner's style", TIPS_SHADOW | TIPS_BALLOON | TIPS_NOAUTOHIDE, 1, {113, 63}, {4, 4}},
      {"border of 2 (world clock)", TIPS_SHADOW | TIPS_BALLOON | TIPS_NOAUTOHIDE, 2, {115, 65}, {5, 5}},
  };
  for (const auto& c : cases) {
    TipFrame frame;
    frame.style = c.style;
    frame.borderWidth = c.border;
    EXPECT_EQ(tipWindowSize({100, 50}, frame), c.window) << c.name;
    EXPECT_EQ(tipTextRect({100, 50}, frame), QRect(c.text, QSize(102, 52))) << c.name;
  }
}

TEST(TipGeometry, KeepsOnTheDesktop) {
  const QRect desktop(0, 0, 800, 600);
  const struct {
    const char* name;
    QPoint anchor;
    QPoint expected;
  } cases[] = {
      {"room enough", {100, 100}, {103, 132}},
      {"near the bottom: above the pointer, bottom at anchor y + 16", {100, 548}, {103, 548 + 16 - 40}},
      {"near the right: left of the pointer, right edge at anchor x", {777, 100}, {777 - 50, 132}},
      {"near both", {777, 548}, {727, 524}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fitTipToDesktop(c.anchor + QPoint(3, 32), {50, 40}, desktop), c.expected) << c.name;
  }
}

// A tip about a tray icon never covers the icon: above an icon in the lower
// half of the desktop, below one in the upper half, on the other side when
// its own has no room; moved left to stay on the desktop.
TEST(TipGeometry, KeepsClearOfTheTrayIcon) {
  const QRect desktop(0, 0, 800, 570);  // a panel below, from 570 on
  const QSize tip(200, 120);
  const struct {
    const char* name;
    QRect icon;
    QPoint expected;
  } cases[] = {
      {"icon on a bottom panel: above the panel", {760, 575, 24, 24}, {600, 570 - 120}},
      {"icon on a top panel: below the panel", {700, -30, 24, 24}, {600, 0}},
      {"icon in the upper half: below it", {100, 200, 24, 24}, {114, 226}},
      {"icon in the lower half: above it", {100, 290, 24, 24}, {114, 168}},
      {"no room on either side: the larger, on the desktop", {100, 100, 24, 360}, {114, 450}},
  };
  for (const auto& c : cases) {
    const QPoint at = placeTipClearOf(c.icon.center(), tip, c.icon, desktop);
    EXPECT_EQ(at, c.expected) << c.name;
    if (c.icon.height() < 100) {
      EXPECT_FALSE(QRect(at, tip).intersects(c.icon)) << c.name;
    }
  }
}

// Text 350 pixels wide in lines 15 pixels high.
int wrappedHeight(int width) { return static_cast<int>(std::ceil(350.0 / width)) * 15; }

TEST(TipGeometry, NarrowestWidthThatKeepsTheSmallestHeight) {
  const struct {
    const char* name;
    int desktop;
    int maxWidth;
    int (*heightAt)(int);
    QSize expected;
  } cases[] = {
      {"wrapping text", 800, 600, wrappedHeight, {350, 16}},
      {"wrapping text, narrower maximum", 800, 300, wrappedHeight, {300, 30}},
      {"height never changes: widest, then the maximum", 800, 600, [](int) { return 20; }, {600, 20}},
      {"height never changes, no maximum reached", 800, 1000, [](int) { return 20; }, {800, 21}},
      {"desktop narrower than a step", 50, 600, [](int) { return 20; }, {50, 21}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(searchTipContentSize(c.desktop, c.maxWidth, c.heightAt), c.expected) << c.name;
  }
}

QImage paintedTip(int width, int height, std::uint32_t style) {
  TipFrame frame;
  frame.style = style;
  return paintedImage(width, height, 0x00FF00,
                      [&](QPainter& p) { PaintTipWindow(p, QSize(width, height), frame, 0x000000, 0xDFFFFF); });
}

TEST(TipPainting, RectangleWithShadow) {
  testApplication();
  expectPixels(paintedTip(40, 30, TIPS_SHADOW), {
      {"border top-left", 0, 0, 0x000000},   {"border bottom-right", 36, 26, 0x000000},
      {"body", 10, 10, 0xDFFFFF},            {"shadow 1 below", 5, 27, 0x8D8D8D},
      {"shadow 1 right", 37, 5, 0x8D8D8D},   {"shadow 2 below", 5, 28, 0xACACAC},
      {"shadow 2 right", 38, 5, 0xACACAC},   {"shadow 3 below", 5, 29, 0xB6B6B6},
      {"shadow 3 right", 39, 5, 0xB6B6B6},   {"outside, lower left", 0, 29, 0x00FF00},
      {"outside, upper right", 39, 0, 0x00FF00},
  });
}

TEST(TipPainting, BalloonWithShadow) {
  testApplication();
  expectPixels(paintedTip(60, 40, TIPS_SHADOW | TIPS_BALLOON), {
      {"body", 28, 18, 0xDFFFFF},
      {"top edge", 28, 0, 0x000000},
      {"rounded corner leaves the square's corner", 0, 0, 0x00FF00},
      {"shadow 1 below", 20, 37, 0x8D8D8D},
      {"shadow 1 right", 57, 15, 0x8D8D8D},
      {"shadow 3 below", 25, 39, 0xB6B6B6},
  });
}

}  // namespace
}  // namespace quorix::widgets
