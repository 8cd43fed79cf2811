// Long paragraphs held in pieces: whatever a body holds, no block is longer
// than a piece, and the text, its paragraphs and their formats are the
// body's own when it is written again, copied, read in steps or edited.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextList>

#include "Client/Quorix/notes/body/body_pieces.h"
#include "Client/Quorix/notes/body/body_test_support.h"

namespace quorix::client::body {
namespace {

using testing::readDocument;

constexpr int kLong = 20'000;

QString longWord() { return QString(kLong, QLatin1Char('B')); }

QString words(int characters) {
  QString text;
  while (text.size() < characters) text += QStringLiteral("The minutes were read and agreed by all. ");
  text.truncate(characters);
  return text;
}

// A one-word body with a character that takes two UTF-16 units and a
// combining accent at every few hundred letters.
QString wordWithPairs() {
  QString text;
  for (int i = 0; i < kLong / 300; ++i) {
    text += QString(297, QLatin1Char('x'));
    text += QString::fromUtf16(u"\U0001F600e\u0301");
  }
  return text;
}

QString plainText(const QTextDocument& document) {
  return plainTextBetween(document, 0, document.characterCount() - 1);
}

int longestBlock(const QTextDocument& document) {
  int longest = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    longest = std::max(longest, block.length() - 1);
  }
  return longest;
}

// The blocks that start a paragraph.
std::vector<QTextBlock> paragraphs(const QTextDocument& document) {
  std::vector<QTextBlock> found;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (!continuesParagraph(block)) found.push_back(block);
  }
  return found;
}

QByteArray rtfOf(const QString& text) {
  QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs20 ";
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      rtf += static_cast<char>(c.unicode());
    } else {
      rtf += "\\u" + QByteArray::number(static_cast<short>(c.unicode())) + "?";
    }
  }
  return rtf + "}";
}

struct LongBody {
  const char* name;
  QByteArray rtf;
  QString text;  // the body's text, paragraphs parted by "\n"
};

std::vector<LongBody> longBodies() {
  testing::guiApplication();
  const QString word = longWord();
  const QString paragraph = words(kLong);
  return {
      {"OneWord", "{\\rtf1 MARK x " + word.toLatin1() + "}", "MARK x " + word},
      {"OneParagraphOfWords", rtfOf(paragraph), paragraph},
      {"WordBetweenShortParagraphs", "{\\rtf1 First\\par " + word.toLatin1() + "\\par Last\\par}",
       "First\n" + word + "\nLast"},
      {"WordInRunsOfFormats",
       "{\\rtf1 {\\b " + word.left(5000).toLatin1() + "}{\\i " + word.left(5000).toLatin1() + "} end\\par}",
       word.left(10000) + " end"},
      {"WordOfPairsAndAccents", rtfOf(wordWithPairs()), wordWithPairs()},
      {"PlainText", "not rich " + word.toLatin1() + "\r\nnext line", "not rich " + word + "\nnext line"},
      {"LongBulletCentred", "{\\rtf1\\pard\\qc\\li400{\\pntext\\'b7\\tab}" + paragraph.toLatin1() + "\\par\\pard Tail\\par}",
       paragraph + "\nTail"},
  };
}

class LongBodies : public ::testing::TestWithParam<LongBody> {};

TEST_P(LongBodies, ReadIntoPiecesAndWrittenWhole) {
  const LongBody& body = GetParam();
  const auto document = readDocument(body.rtf);
  EXPECT_LE(longestBlock(*document), kPieceLength);
  EXPECT_GE(document->blockCount(), body.text.size() / kPieceLength);
  EXPECT_EQ(plainText(*document), body.text);
  // Written again: the same text and paragraphs, and a fixed point.
  const QByteArray written = writeRtf(*document);
  const auto back = readDocument(written);
  EXPECT_EQ(plainText(*back), body.text);
  EXPECT_EQ(paragraphs(*back).size(), paragraphs(*document).size());
  EXPECT_EQ(writeRtf(*back), written);
  EXPECT_EQ(static_cast<qsizetype>(paragraphs(*document).size()), body.text.count('\n') + 1);
}

TEST_P(LongBodies, ReadInStepsAsReadWhole) {
  const LongBody& body = GetParam();
  const QByteArray whole = writeRtf(*readDocument(body.rtf));
  for (const qsizetype budget : {qsizetype{97}, qsizetype{4096}}) {
    QTextDocument document;
    RtfReading reading(body.rtf, document);
    int steps = 0;
    while (!reading.step(budget)) {
      ASSERT_LT(++steps, body.rtf.size() + 10);
      EXPECT_LE(longestBlock(document), kPieceLength);
    }
    const QByteArray stepped = writeRtf(document);
    qsizetype differs = 0;
    while (differs < std::min(stepped.size(), whole.size()) && stepped[differs] == whole[differs]) ++differs;
    EXPECT_EQ(stepped, whole) << "budget " << budget << " differs at " << differs << ": "
                              << stepped.mid(differs - 40, 120).toStdString() << " / "
                              << whole.mid(differs - 40, 120).toStdString();
    EXPECT_TRUE(document.isUndoRedoEnabled());
  }
}

INSTANTIATE_TEST_SUITE_P(Bodies, LongBodies, ::testing::ValuesIn(longBodies()),
                         [](const auto& info) { return std::string(info.param.name); });

// A long paragraph's format is the whole paragraph's: its first piece has
// the bullet and the first line's indent, the pieces the others' indent.
TEST(LongBodyFormat, ThePiecesContinueTheFirstPiecesFormat) {
  const auto document = readDocument("{\\rtf1\\pard\\qc\\fi-300\\li900{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt}" +
                                     words(kLong).toLatin1() + "\\par}");
  const QTextBlock first = document->begin();
  ASSERT_NE(first.textList(), nullptr);
  ASSERT_TRUE(first.next().isValid());
  for (QTextBlock piece = first.next(); piece.isValid(); piece = piece.next()) {
    ASSERT_TRUE(continuesParagraph(piece));
    EXPECT_EQ(piece.textList(), nullptr);
    EXPECT_EQ(piece.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(piece.blockFormat().leftMargin(), first.blockFormat().leftMargin());
    EXPECT_EQ(piece.blockFormat().textIndent(), 0);
  }
  const QByteArray written = writeRtf(*document);
  EXPECT_EQ(written.count("\\pard"), 1);
  EXPECT_EQ(written.count("\\par\n"), 1);
  EXPECT_EQ(written.count("pntext"), 1);
}

// What a person does to a long paragraph in a note: a paragraph break typed
// into a piece, two pieces joined, and a long line pasted into a piece.
struct Edit {
  const char* name;
  // Applies the edit at a cursor in the middle of the second piece; the
  // text the paragraph has afterwards.
  QString (*apply)(QTextCursor& cursor, const QString& before, const QString& after);
};

const Edit kEdits[] = {
    {"BreakTypedInAPiece",
     [](QTextCursor& c, const QString& before, const QString& after) {
       c.insertBlock();
       return before + "\n" + after;
     }},
    {"PiecesJoined",
     [](QTextCursor& c, const QString& before, const QString& after) {
       // From the start of the second piece, the separator before it goes.
       c.movePosition(QTextCursor::StartOfBlock);
       c.deletePreviousChar();
       return before + after;
     }},
    {"LongLinePastedIntoAPiece",
     [](QTextCursor& c, const QString& before, const QString& after) {
       const QString pasted = QString(3 * kPieceLength + 5, QLatin1Char('P'));
       insertTextInPieces(c, pasted);
       return before + pasted + after;
     }},
    {"LinesPastedIntoAPiece",
     [](QTextCursor& c, const QString& before, const QString& after) {
       const QString line = QString(kPieceLength + 7, QLatin1Char('L'));
       insertTextInPieces(c, line + "\n" + line + "\n" + line);
       return before + line + "\n" + line + "\n" + line + after;
     }},
};

class LongParagraphEdits : public ::testing::TestWithParam<Edit> {};

TEST_P(LongParagraphEdits, KeepTheTextAndItsParagraphs) {
  const QString text = longWord();
  auto document = readDocument("{\\rtf1 " + text.toLatin1() + "\\par Next\\par}");
  const QTextBlock second = document->begin().next();
  ASSERT_TRUE(continuesParagraph(second));
  QTextCursor cursor(document.get());
  const int at = second.position() + 100;
  cursor.setPosition(at);
  const QString expected = GetParam().apply(cursor, text.left(at - 1), text.mid(at - 1)) + "\nNext";
  EXPECT_EQ(plainText(*document), expected);
  EXPECT_LE(longestBlock(*document), 2 * kPieceLength);
  EXPECT_EQ(plainText(*readDocument(writeRtf(*document))), expected);
}

INSTANTIATE_TEST_SUITE_P(Edits, LongParagraphEdits, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PieceCut, AfterTheLastBlankElseAtTheRoom) {
  const struct {
    const char* name;
    QString text;
    qsizetype room;
    bool breakBefore;
    qsizetype cut;
  } kCases[] = {
      {"after the last blank", "ab cd ef", 7, false, 6},
      {"no blank: at the room", "abcdefgh", 5, false, 5},
      {"no blank: no blank cut", "abcdefgh", 5, true, 0},
      {"never within a pair", "abcd" + QString::fromUtf16(u"\U0001F600") + "x", 5, false, 4},
      {"never before an accent", QString::fromUtf16(u"abcde\u0301f"), 5, false, 4},
      {"room beyond the text", "abc", 10, false, 3},
      {"no room", "abc", 0, false, 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.breakBefore ? blankCut(c.text, c.room) : pieceCut(c.text, c.room), c.cut) << c.name;
  }
}

}  // namespace
}  // namespace quorix::client::body
