#include "Client/Quorix/widgets/in_place_edit.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <memory>

#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/screenshots.h"
#include "Client/Quorix/widgets/window_message_recorder.h"

namespace quorix::widgets {
namespace {

class InPlaceEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    caption_ = std::make_unique<WindowMessageRecorder>();
    caption_->resize(260, 60);
    other_ = new QPushButton(QStringLiteral("other"), caption_.get());
    other_->setGeometry(10, 32, 80, 24);
    edit_ = new CInPlaceEdit(caption_.get());
    edit_->setGeometry(10, 4, 240, 24);
    edit_->SetEditFont();
    edit_->setText(QStringLiteral("QuorixNote"));
    caption_->show();
    caption_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(caption_.get()));
    edit_->setFocus();
    ASSERT_TRUE(edit_->hasFocus());
  }
  // Delivers the posted messages, then counts the endings.
  int endings() {
    QCoreApplication::sendPostedEvents(caption_.get());
    return caption_->count(UM_INPLACE_EDIT_DONE);
  }
  std::unique_ptr<WindowMessageRecorder> caption_;  // the note window's caption
  CInPlaceEdit* edit_ = nullptr;
  QPushButton* other_ = nullptr;
};

TEST_F(InPlaceEditTest, BoldTimesFontOfTenPoints) {
  EXPECT_TRUE(edit_->hasEditFont());
  EXPECT_EQ(edit_->font().weight(), QFont::Bold);
  EXPECT_EQ(edit_->font().pixelSize(), 13);
  EXPECT_TRUE(saveScreenshot(*caption_, QStringLiteral("in_place_edit")));
}

TEST_F(InPlaceEditTest, EachKeyThatEndsEditingHidesItAndTellsTheParentOnce) {
  const struct {
    const char* name;
    Qt::Key key;
  } cases[] = {{"Enter", Qt::Key_Return}, {"keypad Enter", Qt::Key_Enter}, {"Tab", Qt::Key_Tab}};
  int expected = 0;
  for (const auto& c : cases) {
    edit_->show();
    edit_->setFocus();
    ASSERT_TRUE(edit_->hasFocus()) << c.name;
    QTest::keyClick(edit_, c.key);
    EXPECT_FALSE(edit_->isVisible()) << c.name;
    EXPECT_EQ(edit_->text(), QStringLiteral("QuorixNote")) << c.name << ": the key is not typed";
    EXPECT_EQ(endings(), ++expected) << c.name;
  }
}

TEST_F(InPlaceEditTest, LosingTheFocusEndsEditing) {
  QTest::keyClicks(edit_, QStringLiteral(" 2"));
  other_->setFocus();
  EXPECT_FALSE(edit_->isVisible());
  EXPECT_EQ(endings(), 1);
  EXPECT_EQ(edit_->text(), QStringLiteral("QuorixNote 2"));
}

}  // namespace
}  // namespace quorix::widgets
