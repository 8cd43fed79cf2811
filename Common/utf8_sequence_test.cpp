#include "Common/utf8_sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix {
namespace {

struct SequenceCase {
  const char* name;
  std::string bytes;
  std::size_t length;  // 0: ill-formed
  char32_t character;
};

class Utf8Sequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(Utf8Sequence, ReadsOnlyWellFormedSequences) {
  const SequenceCase& c = GetParam();
  char32_t character = 0xDEAD;
  EXPECT_EQ(readUtf8Sequence(c.bytes, character), c.length);
  EXPECT_EQ(character, c.length != 0 ? c.character : char32_t(0xDEAD));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Sequence,
    ::testing::Values(SequenceCase{"Empty", "", 0, 0}, SequenceCase{"Ascii", "Ab", 1, U'A'},
                      SequenceCase{"Nul", std::string(1, '\0'), 1, 0},
                      SequenceCase{"TwoBytes", "\xC3\xA9x", 2, U'\u00E9'},
                      SequenceCase{"ThreeBytes", "\xE2\x82\xAC", 3, U'\u20AC'},
                      SequenceCase{"FourBytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600'},
                      SequenceCase{"LastCharacter", "\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
                      SequenceCase{"NotACharacterFFFF", "\xEF\xBF\xBF", 3, char32_t(0xFFFF)},
                      SequenceCase{"LoneContinuation", "\x80", 0, 0},
                      SequenceCase{"OverLongTwo", "\xC0\x80", 0, 0},
                      SequenceCase{"OverLongThree", "\xE0\x80\x80", 0, 0},
                      SequenceCase{"OverLongFour", "\xF0\x80\x80\x80", 0, 0},
                      SequenceCase{"Surrogate", "\xED\xA0\x80", 0, 0},
                      SequenceCase{"PastTheLast", "\xF4\x90\x80\x80", 0, 0},
                      SequenceCase{"LeadF5", "\xF5\x80\x80\x80", 0, 0},
                      SequenceCase{"CutShort", "\xE2\x82", 0, 0},
                      SequenceCase{"BadThirdByte", "\xE2\x82\x41", 0, 0},
                      SequenceCase{"Latin1Byte", "\xE9t\xE9", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix
