// Whatever a note holds comes back from its rich text as it was: control
// characters, link targets and font names of any characters, and what is
// written after a group that the body it was read from never closed. A body
// read and written once is written the same way again.
#include <gtest/gtest.h>

#include <QTextBlock>

#include "Client/Quorix/notes/body/body_objects.h"
#include "Client/Quorix/notes/body/body_test_support.h"

namespace quorix::client::body {
namespace {

using testing::formatOf;
using testing::readDocument;
using testing::roundTrip;

// The first write of what was read, and the write of that read again.
struct TwoWrites {
  QByteArray first, second;
};
TwoWrites writeTwice(const QByteArray& rtf) {
  const QByteArray first = writeRtf(*readDocument(rtf));
  return {first, writeRtf(*readDocument(first))};
}

std::unique_ptr<QTextDocument> documentWith(const QString& text, const QTextCharFormat& format = {}) {
  testing::guiApplication();
  auto document = std::make_unique<QTextDocument>();
  QTextCursor(document.get()).insertText(text, format);
  return document;
}

TEST(RtfTextRoundTrip, ControlCharactersComeBack) {
  QString text = QStringLiteral("start");
  for (char16_t c = 0; c < 0x20; ++c) {
    if (c != '\n' && c != '\r') text += QChar(c);
  }
  text += QStringLiteral("end");
  const auto document = documentWith(text);
  const QByteArray rtf = writeRtf(*document);
  for (const char c : rtf) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  EXPECT_EQ(roundTrip(*document)->toRawText(), document->toRawText());
  EXPECT_EQ(roundTrip(*document)->toRawText().size(), text.size());
}

// Bytes of control characters in a body read as text and written so that
// they read back; what is kept after them stays in the body, not the
// header.
TEST(RtfTextRoundTrip, ControlBytesInABodyReachAFixedPoint) {
  const QByteArray kept = "{\\*\\unknown kept}";
  const QByteArray rtf = QByteArray("{\\rtf1 \x01\x1f", 9) + kept + "after\\par}";
  RtfReadReport report;
  auto document = readDocument(rtf, &report);
  EXPECT_EQ(report.keptGroups, 1);
  const TwoWrites writes = writeTwice(rtf);
  EXPECT_EQ(writes.first, writes.second);
  const auto back = readDocument(writes.first);
  EXPECT_EQ(back->toRawText(), document->toRawText());
  EXPECT_TRUE(back->rootFrame()->frameFormat().property(kPreamble).value<QByteArrayList>().isEmpty());
  EXPECT_GT(writes.first.indexOf(kept), writes.first.indexOf("\\pard"));
}

struct LinkCase {
  const char* name;
  QString target;
};
void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class LinkTargetRoundTrip : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkTargetRoundTrip, ComesBackAsGiven) {
  QTextCharFormat link;
  link.setAnchor(true);
  link.setAnchorHref(GetParam().target);
  const auto document = documentWith(QStringLiteral("the link"), link);
  const QByteArray rtf = writeRtf(*document);
  const QTextCharFormat back = formatOf(*readDocument(rtf), QStringLiteral("the link"));
  EXPECT_TRUE(back.isAnchor()) << rtf.toStdString();
  EXPECT_EQ(back.anchorHref(), GetParam().target) << rtf.toStdString();
  const TwoWrites writes = writeTwice(rtf);
  EXPECT_EQ(writes.first, writes.second);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LinkTargetRoundTrip,
    ::testing::Values(LinkCase{"NetworkPathWithAQuote", QStringLiteral("\\\\server\\share\\a\"b.txt")},
                      LinkCase{"NonAscii", QString::fromUtf8("http://example.org/caf\u00e9/\u65e5\u672c/\u20ac")},
                      LinkCase{"BracesAndBlanks", QStringLiteral(" {a} b ")},
                      LinkCase{"QuotesOnly", QStringLiteral("\"\"")},
                      LinkCase{"ControlCharacters", QString::fromUtf8("a\tb\x01" "c")},
                      LinkCase{"FieldSwitchLookalike", QStringLiteral("x \\o \"tip\"")},
                      LinkCase{"Surrogates", QString::fromUtf8("mailto:\U0001F600@example.org")}),
    [](const auto& info) { return std::string(info.param.name); });

struct FontCase {
  const char* name;
  QString family;
};
void PrintTo(const FontCase& c, std::ostream* out) { *out << c.name; }

class FontNameRoundTrip : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontNameRoundTrip, ComesBackAsGiven) {
  QTextCharFormat font;
  font.setFontFamilies({GetParam().family});
  const auto document = documentWith(QStringLiteral("text"), font);
  const QByteArray rtf = writeRtf(*document);
  const QTextCharFormat back = formatOf(*readDocument(rtf), QStringLiteral("text"));
  EXPECT_EQ(back.fontFamilies().toStringList().value(0), GetParam().family) << rtf.toStdString();
  const TwoWrites writes = writeTwice(rtf);
  EXPECT_EQ(writes.first, writes.second);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FontNameRoundTrip,
    ::testing::Values(FontCase{"Japanese", QString::fromUtf8("\uff2d\uff33 \u30b4\u30b7\u30c3\u30af")},
                      FontCase{"NoBreakSpace", QString::fromUtf8("Open\u00a0Sans")},
                      FontCase{"Latin1", QString::fromUtf8("Fran\u00e7ais \u00c9l\u00e9gant")},
                      FontCase{"Semicolon", QStringLiteral("A;B")},
                      FontCase{"RichTextSyntax", QStringLiteral("{\\f1 x}")},
                      FontCase{"BlanksAtTheEnds", QStringLiteral(" Arial ")},
                      FontCase{"Tab", QStringLiteral("a\tb")}),
    [](const auto& info) { return std::string(info.param.name); });

// A group the body never closed is closed on writing: what follows it (a
// paragraph the user typed after reading) stays outside, and the body does
// not grow from one save to the next.
TEST(RtfTextRoundTrip, AGroupNeverClosedIsClosedOnWriting) {
  struct Case {
    const char* name;
    QByteArray rtf;
  } cases[] = {
      {"kept group", "{\\rtf1 one{\\*\\unknown kept"},
      {"nested", "{\\rtf1 one{\\*\\unknown {{a}{b"},
      {"binary cut short", "{\\rtf1 one{\\*\\unknown x\\bin20 abc"},
      {"lone backslash", "{\\rtf1 one{\\*\\unknown x\\"},
      {"broken hex", "{\\rtf1 one{\\*\\unknown x\\'4"},
      {"picture", "{\\rtf1 one{\\pict\\pngblip 0102"},
      {"object", "{\\rtf1 one{\\object{\\*\\objclass Package}{\\*\\objdata 0105"},
      {"in the header", "{\\rtf1{\\*\\generator kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = readDocument(c.rtf);
    QTextCursor end(document.get());
    end.movePosition(QTextCursor::End);
    end.insertBlock();
    end.insertText(QStringLiteral("typed"));
    const QByteArray written = writeRtf(*document);
    const auto back = readDocument(written);
    EXPECT_TRUE(back->toPlainText().endsWith(QStringLiteral("\ntyped"))) << written.toStdString();
    EXPECT_EQ(formatOf(*back, QStringLiteral("typed")).objectType(), 0);
    const QByteArray again = writeRtf(*back);
    EXPECT_EQ(again, written);
  }
}

}  // namespace
}  // namespace quorix::client::body
