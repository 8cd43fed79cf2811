#include "Client/Quorix/records/code_page_1252.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix::client {
namespace {

struct ByteCase {
  const char* name;
  unsigned char byte;
  char16_t character;
};

class Cp1252Bytes : public ::testing::TestWithParam<ByteCase> {};

TEST_P(Cp1252Bytes, ReadAsTheirCharacterAndWriteBackTheSameByte) {
  const ByteCase& c = GetParam();
  EXPECT_EQ(characterOfCp1252Byte(c.byte), c.character);
  EXPECT_EQ(cp1252ByteOf(c.character), c.byte);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cp1252Bytes,
    ::testing::Values(ByteCase{"nul", 0x00, 0x0000}, ByteCase{"letter", 'A', u'A'},
                      ByteCase{"lastAscii", 0x7F, 0x007F}, ByteCase{"euro", 0x80, u'\u20AC'},
                      ByteCase{"unassigned81", 0x81, 0x0081}, ByteCase{"lowQuote", 0x82, u'\u201A'},
                      ByteCase{"florin", 0x83, u'\u0192'}, ByteCase{"lowDoubleQuote", 0x84, u'\u201E'},
                      ByteCase{"ellipsis", 0x85, u'\u2026'}, ByteCase{"dagger", 0x86, u'\u2020'},
                      ByteCase{"doubleDagger", 0x87, u'\u2021'}, ByteCase{"circumflex", 0x88, u'\u02C6'},
                      ByteCase{"perMille", 0x89, u'\u2030'}, ByteCase{"sCaron", 0x8A, u'\u0160'},
                      ByteCase{"leftAngle", 0x8B, u'\u2039'}, ByteCase{"oeCapital", 0x8C, u'\u0152'},
                      ByteCase{"unassigned8D", 0x8D, 0x008D}, ByteCase{"zCaron", 0x8E, u'\u017D'},
                      ByteCase{"unassigned8F", 0x8F, 0x008F}, ByteCase{"unassigned90", 0x90, 0x0090},
                      ByteCase{"leftQuote", 0x91, u'\u2018'}, ByteCase{"rightQuote", 0x92, u'\u2019'},
                      ByteCase{"leftDoubleQuote", 0x93, u'\u201C'}, ByteCase{"rightDoubleQuote", 0x94, u'\u201D'},
                      ByteCase{"bullet", 0x95, u'\u2022'}, ByteCase{"enDash", 0x96, u'\u2013'},
                      ByteCase{"emDash", 0x97, u'\u2014'}, ByteCase{"smallTilde", 0x98, u'\u02DC'},
                      ByteCase{"tradeMark", 0x99, u'\u2122'}, ByteCase{"sCaronSmall", 0x9A, u'\u0161'},
                      ByteCase{"rightAngle", 0x9B, u'\u203A'}, ByteCase{"oeSmall", 0x9C, u'\u0153'},
                      ByteCase{"unassigned9D", 0x9D, 0x009D}, ByteCase{"zCaronSmall", 0x9E, u'\u017E'},
                      ByteCase{"yDiaeresis", 0x9F, u'\u0178'}, ByteCase{"noBreakSpace", 0xA0, u'\u00A0'},
                      ByteCase{"eAcute", 0xE9, u'\u00E9'}, ByteCase{"yDiaeresisSmall", 0xFF, u'\u00FF'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp1252, EveryByteReadsAndWritesBackUnchanged) {
  for (unsigned b = 0; b < 256; ++b) {
    const char16_t c = characterOfCp1252Byte(static_cast<unsigned char>(b));
    EXPECT_EQ(cp1252ByteOf(c), static_cast<unsigned char>(b)) << "byte " << b;
  }
}

struct MissingCase {
  const char* name;
  char32_t character;
};

class Cp1252Missing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(Cp1252Missing, HasNoByte) { EXPECT_EQ(cp1252ByteOf(GetParam().character), std::nullopt); }

INSTANTIATE_TEST_SUITE_P(Table, Cp1252Missing,
                         ::testing::Values(MissingCase{"c1Control80", 0x0080}, MissingCase{"c1Control9F", 0x009F},
                                           MissingCase{"aOgonek", 0x0105}, MissingCase{"checkMark", 0x2713},
                                           MissingCase{"cjk", 0x6F22}, MissingCase{"emoji", 0x1F600},
                                           MissingCase{"replacement", 0xFFFD}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cp1252, TextBecomesUtf8ForWorkbooks) {
  EXPECT_EQ(utf8FromCp1252(""), "");
  EXPECT_EQ(utf8FromCp1252("Budget 2027 \x96 100 \x80"), "Budget 2027 \u2013 100 \u20AC");
  EXPECT_EQ(utf8FromCp1252("Caf\xE9 \x93x\x94"), "Caf\u00E9 \u201Cx\u201D");
  EXPECT_EQ(utf8FromCp1252("\x81"), "\xC2\x81");
}

struct FromUtf8Case {
  const char* name;
  std::string utf8;
  std::string bytes;
};

class Cp1252FromUtf8 : public ::testing::TestWithParam<FromUtf8Case> {};

TEST_P(Cp1252FromUtf8, KeepsWhatTheCodePageHolds) {
  EXPECT_EQ(cp1252FromUtf8(GetParam().utf8), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cp1252FromUtf8,
    ::testing::Values(FromUtf8Case{"empty", "", ""}, FromUtf8Case{"ascii", "HP LaserJet 4", "HP LaserJet 4"},
                      FromUtf8Case{"latin", "B\u00FCro \u00E9t\u00E9", "B\xFCro \xE9t\xE9"},
                      FromUtf8Case{"punctuation", "\u20AC \u2018x\u2019 \u2026 \u2122", "\x80 \x91x\x92 \x85 \x99"},
                      FromUtf8Case{"outsideTheCodePage", "\u0141\u00F3d\u017A \u6F22 \U0001F600", "?\xF3" "d? ? ?"},
                      FromUtf8Case{"alreadyEightBit", "Caf\xE9 \x80", "Caf\xE9 \x80"},
                      FromUtf8Case{"cutOffSequence", "x\xE2\x82", "x\xE2\x82"},
                      FromUtf8Case{"overLong", "\xC0\xAF", "\xC0\xAF"},
                      FromUtf8Case{"surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
                      FromUtf8Case{"pastTheLastCharacter", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::client
