#include "Client/Quorix/widgets/cp1252_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <memory>

#include "Client/Quorix/widgets/cp1252_test_support.h"
#include "Client/Quorix/widgets/cp1252_text.h"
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

  std::unique_ptr<QWidget> window_;
  QLineEdit* line_ = nullptr;
  QComboBox* combo_ = nullptr;
  QTextEdit* text_ = nullptr;
  QPlainTextEdit* plain_ = nullptr;
};

TEST_F(Cp1252FieldTest, TypedPunctuationOfTheCodePageIsTakenInEveryKindOfField) {
  const struct {
    const char* name;
    QWidget* field;
    std::function<QString()> text;
  } cases[] = {
      {"line edit", line_, [this] { return line_->text(); }},
      {"combo box", combo_->lineEdit(), [this] { return combo_->currentText(); }},
      {"text edit", text_, [this] { return text_->toPlainText(); }},
      {"plain text edit", plain_, [this] { return plain_->toPlainText(); }},
  };
  for (const auto& c : cases) {
    c.field->setFocus();
    typeKeys(c.field, kTypedPunctuation);
    EXPECT_EQ(c.text(), kTypedPunctuation) << c.name;
    EXPECT_EQ(toCp1252(c.text()), kTypedPunctuationBytes) << c.name;
    EXPECT_FALSE(tipOf(c.field)->isVisible()) << c.name;
  }
}

TEST_F(Cp1252FieldTest, ACharacterOutsideTheCodePageIsRefusedWithTheTip) {
  const struct {
    const char* name;
    QWidget* field;
    std::function<QString()> text;
  } cases[] = {
      {"line edit", line_, [this] { return line_->text(); }},
      {"combo box", combo_->lineEdit(), [this] { return combo_->currentText(); }},
      {"text edit", text_, [this] { return text_->toPlainText(); }},
      {"plain text edit", plain_, [this] { return plain_->toPlainText(); }},
  };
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
  line_->setFocus();
  QTest::keyClick(line_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(line_->text(), QString());  // a line edit refuses the whole paste
  EXPECT_TRUE(tipOf(line_)->isVisible());
  EXPECT_EQ(tipOf(line_)->text(), cp1252RefusalText(QStringLiteral("Ł")));
  for (QWidget* field : {static_cast<QWidget*>(text_), static_cast<QWidget*>(plain_)}) {
    field->setFocus();
    typeKeys(field, QStringLiteral("a"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    const QString text = field == text_ ? text_->toPlainText() : plain_->toPlainText();
    EXPECT_EQ(text, QStringLiteral("aód – “x”"));
    EXPECT_EQ(tipOf(field)->text(), cp1252RefusalText(QStringLiteral("Ł")));
    // Undo takes the paste back; the refused characters do not come back.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    const QString undone = field == text_ ? text_->toPlainText() : plain_->toPlainText();
    EXPECT_FALSE(undone.contains(QStringLiteral("ód"))) << undone.toStdString();
    EXPECT_EQ(firstCharacterOutsideCp1252(undone), -1) << undone.toStdString();
  }
}

TEST_F(Cp1252FieldTest, TextReadFromEightBitFieldsIsKeptWhenEdited) {
  std::string all;
  for (int b = 0x20; b < 256; ++b) all.push_back(static_cast<char>(b));
  line_->setText(fromCp1252(all));
  line_->setFocus();
  line_->end(false);
  typeKeys(line_, QStringLiteral("!"));
  EXPECT_EQ(toCp1252(line_->text()), all + "!");
  EXPECT_FALSE(tipOf(line_)->isVisible());
}

}  // namespace
}  // namespace quorix::widgets
