// The rich edits' shared formatting operations on a bare text document:
// Qt Gui only, no widget.
#include "Client/Quorix/widgets/rich_text_formats.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdlib>

namespace quorix::widgets {
namespace {

QGuiApplication& guiApplication() {
  static int argc = 1;
  static char name[] = "rich_text_test";
  static char* argv[] = {name, nullptr};
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return *app;
}

TEST(RichTextFormats, AlignmentsAndTheirRefusal) {
  guiApplication();
  QTextDocument document;
  QTextCursor cursor(&document);
  cursor.insertText("x");
  for (int a : {2, 3, 1}) {
    EXPECT_TRUE(setAlignment(cursor, a));
    EXPECT_EQ(alignmentAt(cursor), a);
  }
  EXPECT_FALSE(setAlignment(cursor, 4));
  EXPECT_EQ(alignmentAt(cursor), 1);
}

struct BulletCase {
  const char* name;
  bool on;
  int level;
  int start;
  int offset;
};

class Bullets : public ::testing::TestWithParam<BulletCase> {};

TEST_P(Bullets, SetTheIndentsOfTheLevel) {
  guiApplication();
  QTextDocument document;
  QTextCursor cursor(&document);
  cursor.insertText("x");
  setBullet(cursor, true, 0);
  setBullet(cursor, GetParam().on, GetParam().level);
  EXPECT_EQ(bulletAt(cursor), GetParam().on);
  EXPECT_EQ(startIndentAt(cursor), GetParam().start);
  EXPECT_EQ(offsetAt(cursor), GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(Levels, Bullets,
                         ::testing::Values(BulletCase{"OnAtZero", true, 0, 200, 320},
                                           BulletCase{"OnAtTwo", true, 2, 1000, 320},
                                           BulletCase{"OffAtOne", false, 1, 400, 0},
                                           BulletCase{"OffAtZero", false, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RichTextFormats, BulletsCoverEverySelectedParagraph) {
  guiApplication();
  QTextDocument document;
  QTextCursor cursor(&document);
  cursor.insertText("a");
  cursor.insertBlock();
  cursor.insertText("b");
  cursor.setPosition(0, QTextCursor::KeepAnchor);
  setBullet(cursor, true, 0);
  EXPECT_NE(document.firstBlock().textList(), nullptr);
  EXPECT_EQ(document.firstBlock().textList(), document.lastBlock().textList());
}

TEST(RichTextFormats, ACaretInsideAWordFormatsTheWordAndWhatIsTypedNext) {
  guiApplication();
  struct Case {
    const char* name;
    int caret;
    bool wordBold;
  };
  for (const Case& c : {Case{"inside the word", 6, true}, Case{"at the word's start", 4, false},
                        Case{"at the word's end", 8, false}}) {
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("one word");
    cursor.setPosition(c.caret);
    setBoldAtCaret(cursor, true);
    QTextCursor letter(&document);
    letter.setPosition(5);
    letter.setPosition(6, QTextCursor::KeepAnchor);
    EXPECT_EQ(letter.charFormat().fontWeight() == QFont::Bold, c.wordBold) << c.name;
    cursor.insertText("X");
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold) << c.name;  // what is typed next
  }
  QTextDocument document;
  QTextCursor cursor(&document);
  cursor.insertText("big");
  setFontSizeAtCaret(cursor, 0);  // no size: nothing changes
  EXPECT_FALSE(cursor.charFormat().hasProperty(QTextFormat::FontPointSize));
  cursor.setPosition(0);
  cursor.setPosition(3, QTextCursor::KeepAnchor);
  setTextColourAtCaret(cursor, 0x0000FF);
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(Qt::red));
}

}  // namespace
}  // namespace quorix::widgets
