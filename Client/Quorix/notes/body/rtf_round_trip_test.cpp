// Rich text written from a document and read back keeps every format
// feature; what other programs write reads as they meant it; unrtf reads
// the text of what we write.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextBlock>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>
#include <functional>

#include "Client/Quorix/notes/body/body_formatting.h"
#include "Client/Quorix/notes/body/body_objects.h"
#include "Client/Quorix/notes/body/body_test_support.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client::body {
namespace {

using testing::formatOf;
using testing::readDocument;
using testing::roundTrip;

struct FeatureCase {
  const char* name;
  // Builds the document: "before " + the formatted word "word" + " after".
  std::function<void(QTextCharFormat&)> format;
  std::function<bool(const QTextCharFormat&)> kept;
};

class FormatRoundTrip : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(FormatRoundTrip, SurvivesWritingAndReading) {
  testing::guiApplication();
  QTextDocument document;
  setDefaultBodyFormat(document);
  QTextCursor cursor(&document);
  cursor.insertText("before ");
  QTextCharFormat format;
  GetParam().format(format);
  cursor.insertText("word", format);
  cursor.insertText(" after", QTextCharFormat());
  auto back = roundTrip(document);
  EXPECT_EQ(back->toPlainText(), "before word after");
  EXPECT_TRUE(GetParam().kept(formatOf(*back, "word"))) << writeRtf(document).toStdString();
  // The text around it keeps the plain look.
  const QTextCharFormat plain = formatOf(*back, "after");
  EXPECT_EQ(plain.fontWeight(), QFont::Normal);
  EXPECT_FALSE(plain.fontUnderline());
}

INSTANTIATE_TEST_SUITE_P(
    Features, FormatRoundTrip,
    ::testing::Values(
        FeatureCase{"Bold", [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); },
                    [](const QTextCharFormat& f) { return f.fontWeight() == QFont::Bold; }},
        FeatureCase{"Italic", [](QTextCharFormat& f) { f.setFontItalic(true); },
                    [](const QTextCharFormat& f) { return f.fontItalic(); }},
        FeatureCase{"Underline", [](QTextCharFormat& f) { f.setFontUnderline(true); },
                    [](const QTextCharFormat& f) { return f.fontUnderline(); }},
        FeatureCase{"Colour", [](QTextCharFormat& f) { f.setForeground(QColor(0x12, 0x80, 0xFE)); },
                    [](const QTextCharFormat& f) { return f.foreground().color() == QColor(0x12, 0x80, 0xFE); }},
        FeatureCase{"Face", [](QTextCharFormat& f) { f.setFontFamilies({QStringLiteral("Courier New")}); },
                    [](const QTextCharFormat& f) {
                      return f.fontFamilies().toStringList().value(0) == QStringLiteral("Courier New");
                    }},
        FeatureCase{"Size", [](QTextCharFormat& f) { f.setFontPointSize(14); },
                    [](const QTextCharFormat& f) { return f.fontPointSize() == 14; }},
        FeatureCase{"Link",
                    [](QTextCharFormat& f) {
                      f.setAnchor(true);
                      f.setAnchorHref("http://example.org/a?b=1");
                    },
                    [](const QTextCharFormat& f) { return f.isAnchor() && f.anchorHref() == "http://example.org/a?b=1"; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RtfRoundTrip, ParagraphAlignmentsBulletsAndIndents) {
  testing::guiApplication();
  QTextDocument document;
  QTextCursor cursor(&document);
  cursor.insertText("left");
  cursor.insertBlock();
  cursor.insertText("centre");
  setAlignment(cursor, 2);
  cursor.insertBlock();
  cursor.insertText("right");
  setAlignment(cursor, 3);
  cursor.insertBlock();
  setAlignment(cursor, 1);
  cursor.insertText("bullet one");
  setBullet(cursor, true, 0);
  cursor.insertBlock();
  cursor.insertText("bullet two");
  cursor.insertBlock();
  cursor.insertText("deeper");
  setBullet(cursor, false, 2);
  auto back = roundTrip(document);
  ASSERT_EQ(back->blockCount(), 6);
  std::vector<int> alignments;
  std::vector<bool> bullets;
  for (QTextBlock b = back->begin(); b.isValid(); b = b.next()) {
    QTextCursor at(b);
    alignments.push_back(alignmentAt(at));
    bullets.push_back(bulletAt(at));
  }
  EXPECT_EQ(alignments, (std::vector<int>{1, 2, 3, 1, 1, 1}));
  EXPECT_EQ(bullets, (std::vector<bool>{false, false, false, true, true, false}));
  QTextCursor bullet(back->findBlockByNumber(3));
  EXPECT_EQ(startIndentAt(bullet), 200);
  EXPECT_EQ(offsetAt(bullet), 320);
  EXPECT_EQ(back->findBlockByNumber(3).textList(), back->findBlockByNumber(4).textList());
  QTextCursor deeper(back->findBlockByNumber(5));
  EXPECT_EQ(startIndentAt(deeper), 800);
  EXPECT_EQ(back->toPlainText(), "left\ncentre\nright\nbullet one\nbullet two\ndeeper");
}

TEST(RtfRoundTrip, TextIsEscapedWhateverItHolds) {
  testing::guiApplication();
  QTextDocument document;
  const QString text = QString::fromUtf8("back\\slash {braces} caf\u00e9 \u20ac \u0416 \u4e2d \U0001F600 tab\tend");
  QTextCursor(&document).insertText(text);
  const QByteArray rtf = writeRtf(document);
  // Only escapes carry the special characters: the rich text stays ASCII.
  for (const char c : rtf) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  EXPECT_NE(rtf.indexOf("back\\\\slash \\{braces\\}"), -1);
  EXPECT_NE(rtf.indexOf("caf\\'e9"), -1);
  EXPECT_NE(rtf.indexOf("\\'80"), -1);  // the euro sign in code page 1252
  auto back = readDocument(rtf);
  EXPECT_EQ(back->toPlainText(), text);
}

TEST(RtfRoundTrip, PictureAndAttachedFileComeBack) {
  testing::guiApplication();
  QTextDocument document;
  QTextCursor cursor(&document);
  QImage image(5, 3, QImage::Format_RGB32);
  image.fill(QColor(10, 200, 30));
  image.setPixel(1, 2, qRgb(255, 0, 0));
  document.addResource(QTextDocument::ImageResource, QUrl("smiley"), image);
  QTextImageFormat picture;
  picture.setName("smiley");
  cursor.insertText("see ");
  cursor.insertImage(picture);
  QTextCharFormat file;
  file.setObjectType(kAttachmentObject);
  file.setProperty(kFileName, QStringLiteral("plan.txt"));
  const QByteArray data("line one\nline two\0binary\xff", 26);
  file.setProperty(kFileData, data);
  cursor.insertText(QString(QChar::ObjectReplacementCharacter), file);
  RtfReadReport report;
  auto back = readDocument(writeRtf(document), &report);
  EXPECT_EQ(report.pictures, 1);
  EXPECT_EQ(report.attachments, 1);
  QTextCursor at(back.get());
  QImage read;
  QTextCharFormat attachment;
  for (QTextBlock b = back->begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      if (f.isImageFormat()) {
        read = back->resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name())).value<QImage>();
      }
      if (f.objectType() == kAttachmentObject) attachment = f;
    }
  }
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read.size(), image.size());
  EXPECT_EQ(read.pixel(1, 2), qRgb(255, 0, 0));
  EXPECT_EQ(read.pixel(0, 0), qRgb(10, 200, 30));
  EXPECT_EQ(attachment.property(kFileName).toString(), "plan.txt");
  EXPECT_EQ(attachment.property(kFileData).toByteArray(), data);
}

// Groups the body does not show are written back exactly where and as they
// were: in the header and among the text.
TEST(RtfRoundTrip, GroupsNotShownAreKeptByteForByte) {
  const QByteArray header = "{\\*\\generator Some Writer 5.1;}";
  const QByteArray inline1 = "{\\*\\bkmkstart  odd{\\nested \\'e9}}";
  const QByteArray object = "{\\object\\objemb{\\*\\objclass Word.Document.8}\\objw100{\\*\\objdata 0102}}";
  const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + header + "\\f0 one " + inline1 + "two " + object +
                         " three\\par}";
  RtfReadReport report;
  auto document = readDocument(rtf, &report);
  EXPECT_EQ(report.keptGroups, 3);
  EXPECT_EQ(document->toPlainText().remove(QChar::ObjectReplacementCharacter), "one two  three");
  const QByteArray written = writeRtf(*document);
  EXPECT_NE(written.indexOf(header), -1);
  EXPECT_LT(written.indexOf(header), written.indexOf("one"));
  const qsizetype at1 = written.indexOf(inline1);
  const qsizetype at2 = written.indexOf(object);
  ASSERT_NE(at1, -1);
  ASSERT_NE(at2, -1);
  EXPECT_LT(written.indexOf("one"), at1);
  EXPECT_LT(at1, written.indexOf("two"));
  EXPECT_LT(written.indexOf("two"), at2);
  // And again after a second round.
  const QByteArray again = writeRtf(*readDocument(written));
  EXPECT_NE(again.indexOf(inline1), -1);
  EXPECT_NE(again.indexOf(object), -1);
}

// What another program writes: Rich Edit's bullets and tables, a Word-like
// list, code-page text of another font, a metafile picture.
TEST(RtfReading, OtherProgramsBodiesReadAsMeant) {
  const QByteArray rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
      "{\\f1\\fnil\\fcharset2 Symbol;}{\\f2\\fnil\\fcharset204 Courier;}}\r\n"
      "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
      "\\viewkind4\\uc1\\pard\\qc\\cf1\\b\\f0\\fs28 Title\\cf0\\b0\\fs20\\par\r\n"
      "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-320\\li520 item\\par\r\n"
      "\\pard\\f2\\'c4\\'e0\\par\r\n"
      "{\\field{\\*\\fldinst{HYPERLINK \"http://x.org/\"}}{\\fldrslt{\\ul here}}}\\par\r\n"
      "}\r\n";
  auto document = readDocument(rtf);
  EXPECT_EQ(document->toPlainText(), QString::fromUtf8("Title\nitem\n\u0414\u0430\nhere"));
  const QTextCharFormat title = formatOf(*document, "Title");
  EXPECT_EQ(title.fontWeight(), QFont::Bold);
  EXPECT_EQ(title.fontPointSize(), 14);
  EXPECT_EQ(title.foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(title.fontFamilies().toStringList().value(0), "Arial");
  QTextCursor first(document->firstBlock());
  EXPECT_EQ(alignmentAt(first), 2);
  QTextCursor item(document->findBlockByNumber(1));
  EXPECT_TRUE(bulletAt(item));
  EXPECT_EQ(startIndentAt(item), 200);
  EXPECT_EQ(offsetAt(item), 320);
  const QTextCharFormat link = formatOf(*document, "here");
  EXPECT_TRUE(link.isAnchor());
  EXPECT_EQ(link.anchorHref(), "http://x.org/");
  EXPECT_TRUE(link.fontUnderline());
}

// What the note-sending library sends: its plain-text frame, escaped, and
// the frame as older senders wrote it, with the text put in unescaped.
TEST(RtfReading, NoteSendingLibraryBodiesRead) {
  const QByteArray head =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fprq12\\fcharset0 Times New "
      "Roman;}}\n{\\colortbl ;\\red0\\green0\\blue0;}\n\\viewkind4\\uc1\\pard\\cf1\\f0\\fs20 ";
  auto escaped = readDocument(head + "Licence C:\\\\apps \\{x\\}\\par\ncaf\\'e9\\par\n}");
  EXPECT_EQ(escaped->toPlainText(), QString::fromUtf8("Licence C:\\apps {x}\ncaf\u00e9"));
  EXPECT_EQ(formatOf(*escaped, "Licence").fontFamilies().toStringList().value(0), "Times New Roman");
  // Unescaped: a brace opens a group that never closes, a backslash starts a
  // control word; the reader still reads what it can.
  auto broken = readDocument(head + "Path C:\\dir\\new {draft\\par\nend\\par\n}");
  EXPECT_TRUE(broken->toPlainText().startsWith("Path C:")) << broken->toPlainText().toStdString();
  EXPECT_NE(broken->toPlainText().indexOf("draft"), -1);
}

TEST(RtfReading, NotRichTextReadsAsPlainText) {
  auto document = readDocument(QByteArray("plain \xe9 text"));
  EXPECT_EQ(document->toPlainText(), QString::fromUtf8("plain \u00e9 text"));
}

// unrtf, an independent reader, finds the text we wrote.
TEST(RtfWriting, UnrtfReadsOurText) {
#ifndef QUORIX_UNRTF
  GTEST_SKIP() << "unrtf is not installed";
#else
  testing::guiApplication();
  QTextDocument document;
  QTextCursor cursor(&document);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  cursor.insertText("Hello ");
  cursor.insertText("bold {world}", bold);
  cursor.insertText(" back\\slash", QTextCharFormat());
  cursor.insertBlock();
  cursor.insertText("second line");
  setBullet(cursor, true, 0);
  quorix::testing::TempFolder dir{"qx_unrtf"};
  const std::string path = dir.path() + "/note.rtf";
  {
    QFile out(QString::fromStdString(path));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(writeRtf(document));
  }
  std::string output;
  ASSERT_EQ(lan::runCommand({QUORIX_UNRTF, "--nopict", "--text", path}, &output), 0) << output;
  std::string text;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    if (line.rfind("###", 0) != 0 && line.rfind("-----", 0) != 0 && !line.empty()) text += line + "\n";
    start = end + 1;
  }
  EXPECT_NE(text.find("Hello bold {world} back\\slash"), std::string::npos) << text;
  EXPECT_NE(text.find("second line"), std::string::npos) << text;
#endif
}

}  // namespace
}  // namespace quorix::client::body
