#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/flat_combo_box.h"
#include "Client/Quorix/widgets/flat_date_time_ctrl.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::widgets {
namespace {

constexpr std::uint32_t kFrame = 0xEEBAA6, kBand = 0xFFEFEF, kButton = 0xFFD5D5;

// Dark pixels (text) in a rectangle of the picture.
int darkPixels(const QImage& image, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) count += qGray(image.pixel(x, y)) < 110;
  return count;
}

class FlatControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    combo_ = new CFlatComboBox;
    combo_->addItems({QStringLiteral("Daily"), QStringLiteral("Weekly"), QStringLiteral("Monthly")});
    combo_->setCurrentIndex(1);
    combo_->SetColors(kFrame, kBand, kButton);
    combo_->setFixedSize(140, 22);
    dateTime_ = new CFlatDateTimeCtrl;
    dateTime_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dateTime_->setDate(QDate(2024, 3, 15));
    dateTime_->SetColors(kFrame, kBand, kButton);
    dateTime_->setFixedSize(140, 24);
    layout->addWidget(combo_);
    layout->addWidget(dateTime_);
    window_->setStyleSheet(QString());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  std::unique_ptr<QWidget> window_;
  CFlatComboBox* combo_ = nullptr;
  CFlatDateTimeCtrl* dateTime_ = nullptr;
};

TEST_F(FlatControlsTest, ComboKeepsItsTextUnderTheFlatFrame) {
  const QImage image = combo_->grab().toImage();
  EXPECT_TRUE(saveScreenshot(*window_, QStringLiteral("flat_controls")));
  EXPECT_EQ(toColorRef(image.pixelColor(0, 0)), kFrame);
  EXPECT_EQ(toColorRef(image.pixelColor(70, 1)), kBand);
  EXPECT_EQ(toColorRef(image.pixelColor(image.width() - 4, 3)), kButton);
  EXPECT_GT(darkPixels(image, QRect(4, 4, 80, 14)), 10) << "the selected text shows";
}

TEST_F(FlatControlsTest, NewColoursShowAtTheNextPaint) {
  combo_->SetColors(0x0000FF, kBand, kButton);
  dateTime_->SetColors(0x0000FF, kBand, kButton);
  EXPECT_EQ(toColorRef(combo_->grab().toImage().pixelColor(0, 0)), 0x0000FFu);
  EXPECT_EQ(toColorRef(dateTime_->grab().toImage().pixelColor(0, 0)), 0x0000FFu);
}

TEST_F(FlatControlsTest, DateTimeShowsItsDateOnTheBandAndAButton) {
  const QImage image = dateTime_->grab().toImage();
  EXPECT_EQ(toColorRef(image.pixelColor(0, 0)), kFrame);
  EXPECT_EQ(toColorRef(image.pixelColor(3, 12)), kBand);
  const QRect button = dateTime_->dropButtonRect();
  EXPECT_EQ(toColorRef(image.pixelColor(button.right() - 1, button.top() + 1)), kButton);
  EXPECT_GT(darkPixels(image, QRect(4, 4, 70, 16)), 10) << "the date shows";
  EXPECT_EQ(dateTime_->date(), QDate(2024, 3, 15));
}

TEST_F(FlatControlsTest, DateTimeButtonOpensTheCalendar) {
  QTest::mouseClick(dateTime_, Qt::LeftButton, {}, dateTime_->dropButtonRect().center());
  ASSERT_NE(dateTime_->calendarWidget(), nullptr);
  EXPECT_TRUE(eventuallyInEventLoop([&] { return dateTime_->calendarWidget()->isVisible(); }));
  EXPECT_EQ(dateTime_->calendarWidget()->selectedDate(), QDate(2024, 3, 15));
  dateTime_->calendarWidget()->window()->hide();
}

}  // namespace
}  // namespace quorix::widgets
