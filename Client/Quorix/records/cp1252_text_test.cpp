#include "Client/Quorix/records/cp1252_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix::client {
namespace {

// The characters people type every day that Latin-1 lacks, and their bytes.
const QString kPunctuation = QStringLiteral("€ ‚ „ … † ‡ ‰ ‘ ’ “ ” – — ™");
const std::string kPunctuationBytes = "\x80 \x82 \x84 \x85 \x86 \x87 \x89 \x91 \x92 \x93 \x94 \x96 \x97 \x99";

TEST(Cp1252Text, TypedPunctuationBecomesItsBytesAndComesBack) {
  EXPECT_EQ(toCp1252(kPunctuation), kPunctuationBytes);
  EXPECT_EQ(fromCp1252(kPunctuationBytes), kPunctuation);
  EXPECT_EQ(toCp1252(QStringLiteral("Budget 2027 – 100 €")), "Budget 2027 \x96 100 \x80");
}

TEST(Cp1252Text, EveryByteReadsAsOneCharacterAndWritesBackUnchanged) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const QString text = fromCp1252(all);
  EXPECT_EQ(text.size(), 255);
  EXPECT_EQ(firstCharacterOutsideCp1252(text), -1);
  EXPECT_EQ(toCp1252(text), all);
}

TEST(Cp1252Text, HighBytesReadAsTheCodePagesCharacters) {
  EXPECT_EQ(fromCp1252("\x80\x85\x91\x92\x96\x97\x99"), QStringLiteral("€…‘’–—™"));
  // The unassigned bytes are the C1 controls of their value, not a
  // replacement character that could not be written back.
  EXPECT_EQ(fromCp1252("\x81\x8D\x8F\x90\x9D"), QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D"));
}

TEST(Cp1252Text, MessageTextsReadAsUtf8WhenWellFormedElseAsTheCodePage) {
  const struct {
    const char* name;
    std::string bytes;
    QString text;
  } cases[] = {
      {"ascii", "Unable to read notes", QStringLiteral("Unable to read notes")},
      {"folderName", "Do you want to delete folder 'Caf\xe9 \x96 \x80' ?",
       QStringLiteral("Do you want to delete folder 'Café – €' ?")},
      {"highBytes", kPunctuationBytes, kPunctuation},
      {"utf8Path", "Unable to save /home/j\xc3\xbcrgen/B\xc3\xbcro.xlsx.",
       QStringLiteral("Unable to save /home/jürgen/Büro.xlsx.")},
      {"cutUtf8", "x\xe2\x82", QStringLiteral("xâ‚")},
  };
  for (const auto& c : cases) EXPECT_EQ(fromCp1252OrUtf8(c.bytes), c.text) << c.name;
}

struct OutsideCase {
  const char* name;
  QString text;
  qsizetype first;
  std::string bytes;
};

class Cp1252Outside : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(Cp1252Outside, FindsTheFirstCharacterWithoutAByteAndWritesItAsOneQuestionMark) {
  const OutsideCase& c = GetParam();
  EXPECT_EQ(firstCharacterOutsideCp1252(c.text), c.first);
  EXPECT_EQ(toCp1252(c.text), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cp1252Outside,
    ::testing::Values(OutsideCase{"empty", QString(), -1, ""},
                      OutsideCase{"held", QStringLiteral("Café – €"), -1, "Caf\xE9 \x96 \x80"},
                      OutsideCase{"checkMark", QStringLiteral("ok ✓"), 3, "ok ?"},
                      OutsideCase{"polishLetter", QStringLiteral("Łódź"), 0, "?\xF3" "d?"},
                      OutsideCase{"c1ControlWithoutAByte", QString::fromUtf16(u"a\u0080"), 1, "a?"},
                      OutsideCase{"surrogatePair", QStringLiteral("x😀y"), 1, "x?y"},
                      OutsideCase{"loneSurrogate", QString::fromUtf16(u"x\xD800y"), 1, "x?y"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::client
