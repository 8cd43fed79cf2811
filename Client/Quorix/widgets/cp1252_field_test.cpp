#include "Client/Quorix/widgets/cp1252_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <vector>

#include "Client/Quorix/widgets/cp1252_test_support.h"
#include "Client/Quorix/records/cp1252_text.h"
#include "Client/Quorix/widgets/qt_test_application.h"

namespace quorix::widgets {
namespace {

// A window with one field of each kind the client guards.
class Cp1252FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    window_ = std::make_unique<QWidget>();
    window_->resize(360, 200);
    line_ = new QLineEdit(window_.get());
    line_->setGeometry(10, 10, 340, 24);
    combo_ = new QComboBox(window_.get());
    combo_->setEditable(true);
    combo_->setGeometry(10, 44, 340, 24);
    text_ = new QTextEdit(window_.get());
    text_->setAcceptRichText(false);
    text_->setGeometry(10, 78, 165, 80);
    plain_ = new QPlainTextEdit(window_.get());
    plain_->setGeometry(185, 78, 165, 80);
    guardCp1252Field(line_);
    guardCp1252Field(combo_);
    guardCp1252Field(text_);
    guardCp1252Field(plain_);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  static QLabel* tipOf(QWidget* field) { return refusalTipOf(field); }

  // Each guarded field: where keys go, and the text it holds.
  struct FieldCase {
    const char* name;
    QWidget* field;
    std::function<QString()> text;
  };
  std::vector<FieldCase> everyField() {
    return {
        {"line edit", line_, [this] { return line_->text(); }},
        {"combo box", combo_->lineEdit(), [this] { return combo_->currentText(); }},
        {"text edit", text_, [this] { return text_->toPlainText(); }},
        {"plain text edit", plain_, [this] { return plain_->toPlainText(); }},
    };
  }

  std::unique_ptr<QWidget> window_;
  QLineEdit* line_ = nullptr;
  QComboBox* combo_ = nullptr;
  QTextEdit* text_ = nullptr;
  QPlainTextEdit* plain_ = nullptr;
};

TEST_F(Cp1252FieldTest, TypedPunctuationOfTheCodePageIsTakenInEveryKindOfField) {
  const std::vector<FieldCase> cases = everyField();
  for (const auto& c : cases) {
    c.field->setFocus();
    typeKeys(c.field, kTypedPunctuation);
    EXPECT_EQ(c.text(), kTypedPunctuation) << c.name;
    EXPECT_EQ(client::toCp1252(c.text()), kTypedPunctuationBytes) << c.name;
    EXPECT_FALSE(tipOf(c.field)->isVisible()) << c.name;
  }
}

TEST_F(Cp1252FieldTest, ACharacterOutsideTheCodePageIsRefusedWithTheTip) {
  const std::vector<FieldCase> cases = everyField();
  for (const auto& c : cases) {
    c.field->setFocus();
    typeKeys(c.field, QStringLiteral("ok ✓ 😀 €"));
    EXPECT_EQ(c.text(), QStringLiteral("ok   €")) << c.name;
    QLabel* tip = tipOf(c.field);
    ASSERT_NE(tip, nullptr) << c.name;
    EXPECT_TRUE(tip->isVisible()) << c.name;
    EXPECT_EQ(tip->text(), cp1252RefusalText(QStringLiteral("😀"))) << c.name;
    EXPECT_GE(tip->geometry().top(), c.field->mapToGlobal(QPoint(0, c.field->height())).y()) << c.name;
  }
  line_->setFocus();
  typeKeys(line_, QStringLiteral("✓"));
  EXPECT_EQ(tipOf(line_)->text(), cp1252RefusalText(QStringLiteral("✓")));
  EXPECT_TRUE(saveScreenshotWithTip(*window_, line_, QStringLiteral("cp1252_field")));
  // The tip goes with the focus.
  text_->setFocus();
  EXPECT_FALSE(tipOf(line_)->isVisible());
}

TEST_F(Cp1252FieldTest, PastedTextKeepsWhatTheCodePageHolds) {
  QApplication::clipboard()->setText(QStringLiteral("Łódź – “x”"));
  const std::vector<FieldCase> cases = everyField();
  for (const auto& c : cases) {
    c.field->setFocus();
    typeKeys(c.field, QStringLiteral("ab"));
    QTest::keyClick(c.field, Qt::Key_Left);
    QTest::keyClick(c.field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(c.text(), QStringLiteral("aód – “x”b")) << c.name;
    ASSERT_NE(tipOf(c.field), nullptr) << c.name;
    EXPECT_TRUE(tipOf(c.field)->isVisible()) << c.name;
    EXPECT_EQ(tipOf(c.field)->text(), cp1252RefusalText(QStringLiteral("Ł"))) << c.name;
    // The caret stands after what was pasted.
    typeKeys(c.field, QStringLiteral("!"));
    EXPECT_EQ(c.text(), QStringLiteral("aód – “x”!b")) << c.name;
    // Undo does not bring the refused characters back.
    QTest::keyClick(c.field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(client::firstCharacterOutsideCp1252(c.text()), -1) << c.name << ": " << c.text().toStdString();
  }
  // A paste of refused characters alone changes nothing, the selection kept.
  QApplication::clipboard()->setText(QStringLiteral("λ😀"));
  line_->setFocus();
  line_->setText(QStringLiteral("keep this"));
  line_->setSelection(5, 4);
  QTest::keyClick(line_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(line_->text(), QStringLiteral("keep this"));
  EXPECT_EQ(line_->selectedText(), QStringLiteral("this"));
  EXPECT_EQ(tipOf(line_)->text(), cp1252RefusalText(QStringLiteral("λ")));
}

// A tip that would run over the window's buttons or past its edge stands
// where it hides none of them and stays inside the window.
TEST_F(Cp1252FieldTest, TheTipStaysInsideTheWindowAndOffItsButtons) {
  QWidget dialog;
  dialog.resize(340, 270);
  auto* field = new QLineEdit(&dialog);
  field->setGeometry(85, 200, 235, 22);
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setGeometry(150, 236, 80, 26);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
  cancel->setGeometry(240, 236, 80, 26);
  guardCp1252Field(field);
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  field->setFocus();
  typeKeys(field, QStringLiteral("Lunch λ"));
  EXPECT_EQ(field->text(), QStringLiteral("Lunch "));
  QLabel* tip = tipOf(field);
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(tip->isVisible());
  const QRect inside(dialog.mapToGlobal(QPoint(0, 0)), dialog.size());
  EXPECT_TRUE(inside.contains(tip->geometry())) << tip->geometry().x() << "," << tip->geometry().y() << " "
                                                << tip->width() << " x " << tip->height();
  for (QPushButton* button : {ok, cancel}) {
    EXPECT_FALSE(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).intersects(tip->geometry()))
        << button->text().toStdString();
  }
  EXPECT_TRUE(saveScreenshotWithTip(dialog, field, QStringLiteral("cp1252_field_tip_near_buttons")));
}

TEST_F(Cp1252FieldTest, TextReadFromEightBitFieldsIsKeptWhenEdited) {
  std::string all;
  for (int b = 0x20; b < 256; ++b) all.push_back(static_cast<char>(b));
  line_->setText(client::fromCp1252(all));
  line_->setFocus();
  line_->end(false);
  typeKeys(line_, QStringLiteral("!"));
  EXPECT_EQ(client::toCp1252(line_->text()), all + "!");
  EXPECT_FALSE(tipOf(line_)->isVisible());
}

}  // namespace
}  // namespace quorix::widgets
