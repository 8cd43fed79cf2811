#include "Platform/workbook/cell_text.h"

#include <gtest/gtest.h>

namespace quorix::platform::workbook {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(CellText, WellFormedTextStaysAndEveryBadByteBecomesOneReplacement) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"ascii", "Hard Drive", "Hard Drive"},
      {"empty", "", ""},
      {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"latin-1 byte", "Caf\xE9", "Caf" + kFffd},
      {"stray continuation", "a\x80" "b", "a" + kFffd + "b"},
      {"cut off at the end", "a\xE2\x82", "a" + kFffd + kFffd},
      {"over-long slash", "\xC0\xAF", kFffd + kFffd},
      {"over-long three bytes", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
      {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"past U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"lead byte F5", "\xF5", kFffd},
      {"control characters stay", "a\tb\nc", "a\tb\nc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fitCellText(c.in), c.out);
  }
}

TEST(CellText, LongTextIsCutAfterTheLastCharacterACellHolds) {
  EXPECT_EQ(fitCellText(std::string(kMaxCellCharacters, 'x')).size(), kMaxCellCharacters);
  EXPECT_EQ(fitCellText(std::string(kMaxCellCharacters + 5, 'x')).size(), kMaxCellCharacters);
  // Characters, not bytes: a cut never splits a sequence.
  std::string euros;
  for (std::size_t i = 0; i < kMaxCellCharacters + 1; ++i) euros += "\xE2\x82\xAC";
  EXPECT_EQ(fitCellText(euros).size(), 3 * kMaxCellCharacters);
}

// What XML cannot carry goes in the format's escape; a literal escape's
// underscore is escaped itself, also where the character after it starts an
// escape of its own.
TEST(CellText, TheFileFormEscapesWhatXmlCannotCarryAndLiteralEscapes) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "Hard Drive_x", "Hard Drive_x"},
      {"tab and line feed stay", "a\tb\nc", "a\tb\nc"},
      {"NUL", std::string("a\0b", 3), "a_x0000_b"},
      {"control characters", "\x01\x1F", "_x0001__x001F_"},
      {"carriage return", "a\r\nb", "a_x000D_\nb"},
      {"U+FFFE and U+FFFF", "\xEF\xBF\xBE \xEF\xBF\xBF", "_xFFFE_ _xFFFF_"},
      {"U+FFFD stays", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"literal escape", "_x0041_", "_x005F_x0041_"},
      {"literal escape, capital X", "_X0041_", "_x005F_X0041_"},
      {"literal escaped underscore", "_x005F_", "_x005F_x005F_"},
      {"before an escaped character", "_x0041\x01", "_x005F_x0041_x0001_"},
      {"not an escape", "_x004G_ _x041_ x0041_", "_x004G_ _x041_ x0041_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cellTextInFile(fitCellText(c.in)), c.out);
  }
}

TEST(CellText, TheCutKeepsTheFileFormWithinTheCellLimit) {
  // Each NUL takes seven characters in the file.
  const std::string nuls(kMaxCellCharacters, '\0');
  const std::string fitted = fitCellText(nuls);
  EXPECT_EQ(fitted.size(), kMaxCellCharacters / 7);
  EXPECT_EQ(cellTextInFile(fitted).size(), kMaxCellCharacters / 7 * 7);
  // A literal escape's underscore counts seven; cut inside, the rest needs
  // no escape and takes fewer.
  const std::string text = std::string(kMaxCellCharacters - 8, 'x') + "_x0041_";
  EXPECT_EQ(fitCellText(text), std::string(kMaxCellCharacters - 8, 'x') + "_x");
  EXPECT_EQ(cellTextInFile(fitCellText(text)), fitCellText(text));
}

}  // namespace
}  // namespace quorix::platform::workbook
