#include "Client/Quorix/widgets/painted_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/qt_test_application.h"
#include "Client/Quorix/widgets/qt_test_wait.h"
#include "Client/Quorix/widgets/screenshots.h"

namespace quorix::widgets {
namespace {

class PaintedDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    dialog_ = std::make_unique<CPaintedDialog>();
    dialog_->setWindowTitle(QStringLiteral("Folder Name"));
    dialog_->setClientSize(QSize(260, 96));
    QWidget* client = dialog_->clientWidget();
    auto* label = new QLabel(QStringLiteral("Folder name :"), client);
    label->move(12, 16);
    edit_ = new QLineEdit(QStringLiteral("Projects"), client);
    edit_->setFrame(false);
    edit_->setGeometry(100, 14, 146, 20);
    dialog_->addBorderedControl(edit_);
    auto* ok = new QPushButton(QStringLiteral("OK"), client);
    ok->setGeometry(90, 60, 75, 24);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), client);
    cancel->setGeometry(172, 60, 75, 24);
    dialog_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
  }
  std::unique_ptr<CPaintedDialog> dialog_;
  QLineEdit* edit_ = nullptr;
};

TEST_F(PaintedDialogTest, ShowsCaptionBorderClientAndControlBorder) {
  EXPECT_EQ(dialog_->size(), QSize(266, 96 + 18 + 9));
  EXPECT_EQ(dialog_->contentsRect(), QRect(3, 24, 260, 96));
  EXPECT_EQ(dialog_->clientWidget()->geometry(), dialog_->contentsRect());
  const QImage image = dialog_->grab().toImage();
  EXPECT_TRUE(saveScreenshot(*dialog_, QStringLiteral("painted_dialog")));
  const QRect editRect(edit_->mapTo(dialog_.get(), QPoint(0, 0)), edit_->size());
  const struct {
    const char* name;
    QPoint point;
    std::uint32_t colour;
  } cases[] = {{"border", {0, 60}, 0xE39976},
               {"caption band", {60, 4}, 0xFFFFFF},
               {"client area", {10, 100}, 0xF7DFD6},
               {"edit border", editRect.topLeft() - QPoint(1, 1), 0xEEBAA6},
               {"edit border bottom right", editRect.bottomRight() + QPoint(1, 1), 0xEEBAA6},
               {"edit background", editRect.bottomRight() - QPoint(2, 2), 0xFFEFEF}};
  for (const auto& c : cases) EXPECT_EQ(toColorRef(image.pixelColor(c.point)), c.colour) << c.name;
}

TEST_F(PaintedDialogTest, CloseButtonEndsAsCancelOnlyInsideItsCircle) {
  QSignalSpy finished(dialog_.get(), &QDialog::finished);
  const int left = dialog_->width() - 3 - 20;
  QTest::mouseClick(dialog_.get(), Qt::LeftButton, {}, QPoint(left, 3));  // red corner
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_EQ(finished.count(), 0);
  QTest::mouseClick(dialog_.get(), Qt::LeftButton, {}, QPoint(left + 10, 13));
  EXPECT_FALSE(dialog_->isVisible());
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
}

TEST_F(PaintedDialogTest, ActivationChangeRepaintsTheCaption) {
  const int before = dialog_->captionPaints();
  QEvent change(QEvent::ActivationChange);
  QApplication::sendEvent(dialog_.get(), &change);
  EXPECT_TRUE(eventuallyInEventLoop([&] { return dialog_->captionPaints() > before; }));
}

TEST_F(PaintedDialogTest, ControlsTakeTheDialogColours) {
  const QPalette palette = edit_->palette();
  EXPECT_EQ(toColorRef(palette.color(QPalette::Text)), 0x7F007Fu);
  EXPECT_EQ(toColorRef(palette.color(QPalette::Base)), 0xFFEFEFu);
  EXPECT_EQ(toColorRef(dialog_->palette().color(QPalette::WindowText)), 0xC65D21u);
}

TEST(PaintedDialogFunctions, NullDialogAndNullControlDrawNothing) {
  testApplication();
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    PaintDialogBackground(static_cast<const CPaintedDialog*>(nullptr), painter);
    PaintDialogCaption(static_cast<const CPaintedDialog*>(nullptr), painter);
    HitTestDialogClose(nullptr, 0, QPoint(0, 0));
    CPaintedDialog dialog;
    DrawControlBorder(&dialog, nullptr, painter, 0xFFFFFF);
  }
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::black));
}

}  // namespace
}  // namespace quorix::widgets
