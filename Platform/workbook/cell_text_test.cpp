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

}  // namespace
}  // namespace quorix::platform::workbook
