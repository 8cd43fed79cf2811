#include "text_fields.h"

#include <gtest/gtest.h>

#include <cstring>

#include "testing/case_names.h"

namespace quorix::hardware {
namespace {

using testing::PrintTo;

struct MountFieldCase {
  const char* name;
  const char* field;
  const char* expected;
};

class MountFieldTest : public ::testing::TestWithParam<MountFieldCase> {};

TEST_P(MountFieldTest, ResolvesOctalEscapes) {
  EXPECT_EQ(unescapeMountField(GetParam().field), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, MountFieldTest,
    ::testing::Values(MountFieldCase{"Plain", "/mnt/data", "/mnt/data"},
                      MountFieldCase{"Blank", "/media/My\\040Disk", "/media/My Disk"},
                      MountFieldCase{"TabAndBackslash", "/a\\011b\\134c", "/a\tb\\c"},
                      MountFieldCase{"NotOctal", "/a\\09x", "/a\\09x"},
                      MountFieldCase{"CutShort", "/a\\04", "/a\\04"},
                      MountFieldCase{"TrailingBackslash", "/a\\", "/a\\"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DecimalCase {
  const char* name;
  std::uint64_t value;
  std::size_t width;
  const char* expected;
};

class DecimalTextTest : public ::testing::TestWithParam<DecimalCase> {};

// As printf's "%*u" writes them.
TEST_P(DecimalTextTest, RightAlignedDigits) {
  EXPECT_EQ(decimalText(GetParam().value, GetParam().width), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, DecimalTextTest,
    ::testing::Values(DecimalCase{"Zero", 0, 0, "0"}, DecimalCase{"ZeroPadded", 0, 2, " 0"},
                      DecimalCase{"FillsWidth", 23, 2, "23"}, DecimalCase{"PassesWidth", 1096, 2, "1096"},
                      DecimalCase{"Largest", UINT64_MAX, 2, "18446744073709551615"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FieldCase {
  const char* name;
  const char* text;
  const char* expected;  // in a field of 5 bytes
};

class CopyToFieldTest : public ::testing::TestWithParam<FieldCase> {};

// As snprintf's "%s" fills the field: cut to its size, always terminated.
TEST_P(CopyToFieldTest, FillsAFixedField) {
  char field[5];
  std::memset(field, 'x', sizeof field);
  copyToField(field, sizeof field, GetParam().text);
  EXPECT_STREQ(field, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CopyToFieldTest,
    ::testing::Values(FieldCase{"Empty", "", ""}, FieldCase{"Short", "C:", "C:"},
                      FieldCase{"Fits", "Idle", "Idle"}, FieldCase{"Cut", "Hard Drive", "Hard"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShellValue, QuotesAndEscapes) {
  EXPECT_EQ(unquoteShellValue("\"Debian GNU/Linux\""), "Debian GNU/Linux");
  EXPECT_EQ(unquoteShellValue("'single $quoted'"), "single $quoted");
  EXPECT_EQ(unquoteShellValue("\"say \\\"hi\\\"\""), "say \"hi\"");
  EXPECT_EQ(unquoteShellValue("bare"), "bare");
  EXPECT_EQ(unquoteShellValue("\""), "\"");
  EXPECT_EQ(unquoteShellValue(""), "");
}

TEST(ParseUnsigned, AcceptsOnlyWholeNumbers) {
  std::uint64_t value = 7;
  EXPECT_TRUE(parseUnsigned("42", value));
  EXPECT_EQ(value, 42u);
  EXPECT_TRUE(parseUnsigned("0x0d57", value, 16));
  EXPECT_EQ(value, 0xd57u);
  EXPECT_TRUE(parseUnsigned("FFFF00", value, 16));
  EXPECT_EQ(value, 0xFFFF00u);
  value = 7;
  EXPECT_FALSE(parseUnsigned("", value));
  EXPECT_FALSE(parseUnsigned("12 kB", value));
  EXPECT_FALSE(parseUnsigned("-1", value));
  EXPECT_FALSE(parseUnsigned("0x", value, 16));
  EXPECT_FALSE(parseUnsigned("99999999999999999999999", value));
  EXPECT_EQ(value, 7u);
}

TEST(SplitField, TrimsBothSides) {
  std::string_view key;
  std::string_view value;
  ASSERT_TRUE(splitField("model name\t: AMD EPYC  ", ':', key, value));
  EXPECT_EQ(key, "model name");
  EXPECT_EQ(value, "AMD EPYC");
  ASSERT_TRUE(splitField("flags\t\t:", ':', key, value));
  EXPECT_EQ(value, "");
  EXPECT_FALSE(splitField("no separator", ':', key, value));
}

struct CompareCase {
  const char* name;
  const char* a;
  const char* b;
  int expected;
};

class CompareNoCaseTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareNoCaseTest, FoldsOnlyAsciiLetters) {
  const CompareCase& c = GetParam();
  EXPECT_EQ(compareNoCase(c.a, c.b), c.expected);
  EXPECT_EQ(compareNoCase(c.b, c.a), -c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CompareNoCaseTest,
    ::testing::Values(CompareCase{"EqualIgnoringCase", "Display", "dISPLAY", 0},
                      CompareCase{"Less", "apt", "Bash", -1},
                      CompareCase{"PrefixIsLess", "lib", "libc6", -1},
                      CompareCase{"EmptyIsLeast", "", "a", -1},
                      // '_' (0x5F) lies between 'Z' and 'a': folding makes it
                      // sort before the letters.
                      CompareCase{"UnderscoreBeforeLetters", "a_b", "aB", -1},
                      CompareCase{"HighBytesUnsigned", "\xC3\xA9", "z", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::hardware
