#include "Client/Quorix/worldclock/world_clock_tip.h"

#include <gtest/gtest.h>

#include <QDir>

#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/tip_wnd.h"

namespace quorix::client {
namespace {

constexpr std::time_t kBoxingDay = 1735171200;  // 2024-12-26 00:00:00 UTC

TEST(WorldClockTip, ShowsAHolidayInRedOnBoxingDay) {
  widgets::testApplication();
  QWidget owner;
  owner.setGeometry(0, 0, 100, 100);
  widgets::CTipWnd tip;
  ASSERT_TRUE(tip.Create(&owner, 0x30001));
  tip.freeMode = true;
  tip.setDesktopRect(QRect(0, 0, 1280, 1024));
  tip.setCursorSource([] { return QPoint(400, 300); });
  widgets::TipContent content;
  // Auckland and Sydney (Boxing Day), New Delhi, Tehran.
  ASSERT_EQ(BuildWorldClockText(content, kBoxingDay, {17, 110, 148, 150}, {false, true}), 1);
  std::vector<std::uint32_t> colours;
  for (const auto& element : content.elements) {
    if (element->kind == widgets::TipElement::Kind::TextColor) colours.push_back(element->colour);
  }
  EXPECT_EQ(colours, (std::vector<std::uint32_t>{0x0000FF, 0x000000, 0x0000FF, 0x000000}));
  tip.SetBorderColor(0xC08000);
  tip.SetTipBkColor(0xFFF4DD);
  tip.SetBorderWidth(2);
  tip.SetMaxTipWidth(600);
  ASSERT_TRUE(tip.AddTool(&owner, content, QRect(399, 299, 2, 2), 0));
  tip.RecalcToolSize(0);
  tip.Activate(true);
  tip.RelayEvent(widgets::TipMessage{widgets::WM_MOUSEMOVE, QPoint(400, 300)});
  tip.OnTimer(widgets::CTipWnd::kInitialDelayTimer);
  ASSERT_TRUE(tip.isVisible());
  QDir().mkpath(QUORIX_SCREENSHOTS);
  EXPECT_TRUE(tip.grab().save(QUORIX_SCREENSHOTS "/world_clock_tip_boxing_day.png"));
}

TEST(WorldClockTip, NoCityNoLine) {
  widgets::testApplication();
  widgets::TipContent content;
  EXPECT_EQ(BuildWorldClockText(content, kBoxingDay, {}, {}), 0);
}

}  // namespace
}  // namespace quorix::client
