#include "Client/Quorix/widgets/about_box_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "Client/Quorix/opener/desktop_opener.h"
#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::widgets {
namespace {

class AboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    // The desktop's opener is recorded, never started.
    client::setOpenerRunnerForTesting([this](const std::vector<std::string>& argv) {
      opened_.push_back(argv);
      return 0;
    });
    box_ = std::make_unique<CAboutBoxDlg>();
    box_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box_.get()));
  }
  void TearDown() override { client::setOpenerRunnerForTesting(nullptr); }
  std::vector<std::vector<std::string>> opened_;
  std::unique_ptr<CAboutBoxDlg> box_;
};

TEST_F(AboutBoxTest, TitleAndBlueUnderlinedLinks) {
  EXPECT_EQ(box_->windowTitle(), QStringLiteral("About Quorix - Version 3.5"));
  for (QLabel* link : {box_->mailLink(), box_->orderLink(), box_->webLink()}) {
    EXPECT_EQ(toColorRef(link->palette().color(QPalette::WindowText)), 0xFF0000u);
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_GE(link->sizeHint().width(), 1);
    EXPECT_LE(link->sizeHint().width(), link->width()) << link->text().toStdString() << " is not cut";
  }
  EXPECT_EQ(box_->makerName()->font().weight(), QFont::Bold);
  EXPECT_EQ(box_->cursor().shape(), Qt::ArrowCursor) << "the hand shows over the links only";
  EXPECT_TRUE(saveScreenshot(*box_, QStringLiteral("about_box_dlg")));
}

TEST_F(AboutBoxTest, AClickOnALinkOpensItsProgram) {
  const struct {
    QLabel* link;
    const char* address;
  } cases[] = {
      {box_->mailLink(), "mailto:support@orvane.example"},
      {box_->orderLink(), CAboutBoxDlg::kOrderPage},
      {box_->webLink(), CAboutBoxDlg::kWebSite},
  };
  for (const auto& c : cases) {
    opened_.clear();
    QTest::mouseClick(c.link, Qt::LeftButton, {}, QPoint(3, c.link->height() / 2));
    ASSERT_EQ(opened_.size(), 1u) << c.address;
    EXPECT_EQ(opened_[0], (std::vector<std::string>{"xdg-open", c.address}));
  }
  opened_.clear();
  QTest::mouseClick(box_->makerName(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(opened_.empty());
}

}  // namespace
}  // namespace quorix::widgets
