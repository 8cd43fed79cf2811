#include "Server/Windows/QuorixQuery/wildcard_pattern.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <string>

namespace quorix::query {
namespace {

struct MatchRow {
  const char* name;
  const char* pattern;
  const char* subject;
  bool matches;
};

class WildcardPatternTest : public ::testing::TestWithParam<MatchRow> {};

TEST_P(WildcardPatternTest, MatchesLikeCaseFoldingFnmatch) {
  const MatchRow& row = GetParam();
  EXPECT_EQ(WildcardPattern(row.pattern).matches(row.subject), row.matches);
  // The shortcuts for literal and prefix patterns answer as fnmatch does.
  EXPECT_EQ(fnmatch(row.pattern, row.subject, FNM_CASEFOLD) == 0, row.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WildcardPatternTest,
    ::testing::Values(
        MatchRow{"LiteralFoldsCase", "windows 2000", "Windows 2000", true},
        MatchRow{"LiteralMustMatchWhole", "2000", "Windows 2000", false},
        MatchRow{"LiteralLonger", "Windows 20000", "Windows 2000", false},
        MatchRow{"PrefixFoldsCase", "windows 2*", "Windows 2000", true},
        MatchRow{"PrefixTooLong", "windows 2000 sp*", "Windows 2000", false},
        MatchRow{"StarMatchesEmpty", "*", "", true},
        MatchRow{"PrefixMatchesItself", "C:*", "c:", true},
        MatchRow{"EmptyMatchesEmpty", "", "", true},
        MatchRow{"EmptyMatchesNothingElse", "", "x", false},
        MatchRow{"QuestionMark", "Windows ??", "Windows XP", true},
        MatchRow{"Set", "windows [0-9]*", "Windows 98", true},
        MatchRow{"NegatedSet", "Windows [!0-9]*", "Windows 98", false},
        MatchRow{"CaretNegatedSet", "Windows [^0-9]*", "Windows XP", true},
        MatchRow{"EscapedStar", "a\\*", "a*", true},
        MatchRow{"EscapedStarIsLiteral", "a\\*", "ab", false},
        MatchRow{"TrailingBackslashMatchesNothing", "C:\\", "C:\\", false},
        MatchRow{"SingleBackslashesAreEscapes", "\\\\srv\\lp", "\\\\srv\\lp", false},
        MatchRow{"DoubledBackslashes", "\\\\\\\\srv\\\\lp", "\\\\srv\\lp", true},
        MatchRow{"SlashIsOrdinary", "*/*", "a/b", true},
        MatchRow{"LeadingDotIsOrdinary", "*rc", ".bashrc", true},
        MatchRow{"MiddleStar", "*days*", " 3 Days,  5 Hours, 12 Minutes", true},
        MatchRow{"InfixAbsent", "*weeks*", " 3 Days,  5 Hours, 12 Minutes", false},
        MatchRow{"InfixAtTheStart", "*adobe*", "Adobe Reader", true},
        MatchRow{"InfixAtTheEnd", "*reader*", "Adobe Reader", true},
        MatchRow{"InfixLongerThanSubject", "*adobe reader 5*", "Adobe Reader", false},
        MatchRow{"InfixRepeatedStart", "*aab*", "aaab", true},
        MatchRow{"SuffixFoldsCase", "*OFFICE", "Microsoft Office", true},
        MatchRow{"SuffixMustEndTheText", "*office", "Microsoft Office XP", false},
        MatchRow{"SuffixLongerThanSubject", "*big office", "office", false},
        MatchRow{"TwoStarsMatchAll", "**", "", true},
        MatchRow{"ThreeStarsMatchAll", "***", "x", true},
        MatchRow{"EscapedFinalStar", "abc\\*", "abc*", true},
        MatchRow{"EscapedFinalStarNotWildcard", "abc\\*", "abcd", false},
        MatchRow{"EightBitBytesCompareExactly", "caf\xe9", "CAF\xe9", true},
        MatchRow{"EightBitNotFolded", "caf\xc9", "caf\xe9", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WildcardPattern, StarAloneIsAny) {
  EXPECT_TRUE(WildcardPattern("*").isAny());
  EXPECT_TRUE(WildcardPattern().isAny());
  EXPECT_FALSE(WildcardPattern("**").isAny());
  EXPECT_FALSE(WildcardPattern("").isAny());
}

TEST(WildcardPattern, SubjectEndsAtItsFirstNul) {
  EXPECT_TRUE(WildcardPattern("ab").matches(std::string("ab\0cd", 5)));
  EXPECT_TRUE(WildcardPattern("a?").matches(std::string("ab\0cd", 5)));
  EXPECT_FALSE(WildcardPattern("ab*d").matches(std::string("ab\0cd", 5)));
}

}  // namespace
}  // namespace quorix::query
