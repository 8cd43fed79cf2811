#include "Client/Quorix/notes/body/body_formatting.h"

#include <gtest/gtest.h>

#include <QTextBlock>

#include "Client/Quorix/notes/body/body_test_support.h"

namespace quorix::client::body {
namespace {

TEST(BodyFormatting, AlignmentsAndTheirRefusal) {
  testing::guiApplication();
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
  testing::guiApplication();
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

TEST(BodyFormatting, BulletsCoverEverySelectedParagraph) {
  testing::guiApplication();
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

}  // namespace
}  // namespace quorix::client::body
