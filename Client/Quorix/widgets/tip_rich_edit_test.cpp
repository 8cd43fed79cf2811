#include "Client/Quorix/widgets/tip_rich_edit.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <memory>

#include "Client/Quorix/widgets/colorref.h"
#include "Client/Quorix/widgets/qt_test_application.h"

namespace quorix::widgets {
namespace {

class TipRichEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testApplication();
    edit_ = std::make_unique<CTipRichEdit>();
    edit_->ResetCharFormat();
  }
  // The character format of the character at a position.
  QTextCharFormat formatAt(int position) const {
    QTextCursor cursor(edit_->document());
    cursor.setPosition(position + 1);
    return cursor.charFormat();
  }
  void append(const QString& text) {
    edit_->SetSel(edit_->GetTextLength(), edit_->GetTextLength());
    edit_->ReplaceSel(text);
  }
  std::unique_ptr<CTipRichEdit> edit_;
};

TEST_F(TipRichEditTest, CharacterFormatsApplyToTheTextInsertedNext) {
  append(QStringLiteral("plain "));
  edit_->SetBold(true);
  edit_->SetTextColor(0x0000FF);
  append(QStringLiteral("bold"));
  edit_->SetBold(false);
  edit_->SetItalic(true);
  edit_->SetFontSize(14);
  append(QStringLiteral(" italic"));
  EXPECT_EQ(edit_->toPlainText(), QStringLiteral("plain bold italic"));
  EXPECT_NE(formatAt(0).fontWeight(), QFont::Bold);
  EXPECT_EQ(formatAt(6).fontWeight(), QFont::Bold);
  EXPECT_EQ(toColorRef(formatAt(6).foreground().color()), 0x0000FFu);
  EXPECT_NE(formatAt(12).fontWeight(), QFont::Bold);
  EXPECT_TRUE(formatAt(12).fontItalic());
  EXPECT_EQ(formatAt(12).fontPointSize(), 14);
  EXPECT_FALSE(formatAt(6).fontItalic());
}

TEST_F(TipRichEditTest, InsideAWordTheWholeWordTakesTheFormat) {
  append(QStringLiteral("Hello there"));
  edit_->SetSel(2, 2);
  edit_->SetUnderline(true);
  edit_->ReplaceSel(QStringLiteral("XX"));
  EXPECT_EQ(edit_->toPlainText(), QStringLiteral("HeXXllo there"));
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(formatAt(i).fontUnderline()) << i;
  EXPECT_FALSE(formatAt(8).fontUnderline());
}

TEST_F(TipRichEditTest, AtTheEndOfTheTextOnlyTheNextInsertionTakesTheFormat) {
  append(QStringLiteral("Name"));
  edit_->SetBold(true);
  append(QStringLiteral("Value"));
  EXPECT_NE(formatAt(3).fontWeight(), QFont::Bold);
  EXPECT_EQ(formatAt(4).fontWeight(), QFont::Bold);
}

TEST_F(TipRichEditTest, BulletsAndIndentLevels) {
  const struct {
    const char* name;
    void (*steps)(CTipRichEdit&);
    int level;
    int startIndent;
    int offset;
    bool bullet;
  } cases[] = {
      {"bullet at level 0", [](CTipRichEdit& e) { e.SetBullet(true); }, 0, 200, 320, true},
      {"bullet at level 2", [](CTipRichEdit& e) { e.Indent(); e.Indent(); e.SetBullet(true); }, 2, 1000, 320, true},
      {"bullet off", [](CTipRichEdit& e) { e.Indent(); e.SetBullet(true); e.SetBullet(false); }, 1, 400, 0, false},
      {"indent ends a bullet", [](CTipRichEdit& e) { e.SetBullet(true); e.Indent(); }, 1, 400, 320, false},
      {"outdent at level 0 stays at 0 and ends a bullet",
       [](CTipRichEdit& e) { e.SetBullet(true); e.Outdent(); }, 0, 0, 320, false},
      {"outdent one level back", [](CTipRichEdit& e) { e.Indent(); e.Indent(); e.Outdent(); }, 1, 400, 0, false},
  };
  for (const auto& c : cases) {
    CTipRichEdit edit;
    c.steps(edit);
    EXPECT_EQ(edit.indentLevel(), c.level) << c.name;
    const CTipRichEdit::ParagraphFormat format = edit.paragraphFormat();
    EXPECT_EQ(format.startIndent, c.startIndent) << c.name;
    EXPECT_EQ(format.offset, c.offset) << c.name;
    EXPECT_EQ(format.bullet, c.bullet) << c.name;
    EXPECT_EQ(edit.textCursor().currentList() != nullptr, c.bullet) << c.name;
  }
}

TEST_F(TipRichEditTest, IndentLevelSurvivesClearingTheText) {
  edit_->Indent();
  append(QStringLiteral("indented"));
  edit_->SetSel(0, edit_->GetTextLength());
  edit_->ReplaceSel(QString());
  EXPECT_EQ(edit_->GetTextLength(), 0);
  EXPECT_EQ(edit_->indentLevel(), 1);
  edit_->SetBullet(true);
  EXPECT_EQ(edit_->paragraphFormat().startIndent, 600);
}

TEST_F(TipRichEditTest, Alignments) {
  append(QStringLiteral("centred"));
  EXPECT_TRUE(edit_->SetAlignment(2));
  EXPECT_EQ(edit_->paragraphFormat().alignment, 2);
  EXPECT_FALSE(edit_->SetAlignment(4));
  EXPECT_EQ(edit_->paragraphFormat().alignment, 2);
  EXPECT_TRUE(edit_->SetAlignment(3));
  EXPECT_EQ(edit_->paragraphFormat().alignment, 3);
  EXPECT_TRUE(edit_->SetAlignment(1));
  EXPECT_EQ(edit_->paragraphFormat().alignment, 1);
}

}  // namespace
}  // namespace quorix::widgets
