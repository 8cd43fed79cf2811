#include "Platform/settings/settings_file.h"

#include <gtest/gtest.h>

namespace quorix::settings {
namespace {

struct QuoteCase {
  const char* name;
  std::string text;
};

class QuoteRoundTrip : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteRoundTrip, ReadsBackWhatWasWritten) {
  std::string back;
  ASSERT_TRUE(unquoteSettingString(quoteSettingString(GetParam().text), back));
  EXPECT_EQ(back, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QuoteRoundTrip,
    ::testing::Values(QuoteCase{"Empty", ""}, QuoteCase{"Plain", "Quorix"},
                      QuoteCase{"QuotesAndBackslash", "a\"b\\c"},
                      QuoteCase{"LineBreaks", "one\ntwo\r\nthree\tfour"},
                      QuoteCase{"ControlAndNul", std::string("x\0y\x01\x7F", 5)},
                      QuoteCase{"HighBytes", "caf\xE9 \xFF"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadQuoteCase {
  const char* name;
  const char* quoted;
};

class BadQuote : public ::testing::TestWithParam<BadQuoteCase> {};

TEST_P(BadQuote, IsRefused) {
  std::string out = "kept";
  EXPECT_FALSE(unquoteSettingString(GetParam().quoted, out));
  EXPECT_EQ(out, "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BadQuote,
    ::testing::Values(BadQuoteCase{"NoQuotes", "abc"}, BadQuoteCase{"OpenOnly", "\"abc"},
                      BadQuoteCase{"LoneQuote", "\""}, BadQuoteCase{"InnerQuote", "\"a\"b\""},
                      BadQuoteCase{"TrailingBackslash", "\"abc\\\""},
                      BadQuoteCase{"UnknownEscape", "\"\\q\""},
                      BadQuoteCase{"ShortHex", "\"\\x4\""}, BadQuoteCase{"BadHex", "\"\\xZZ\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsText, FormatThenParseKeepsSectionsValuesAndTypes) {
  std::vector<SettingSection> sections = {
      {"Default", {{"TimeSync", std::uint32_t{1}}, {"Title", std::string("Quorix")}, {"Empty", std::string()}}},
      {"TimeZones", {}},
      {"WindowPos", {{"NoteBrowser-showCmd", std::uint32_t{0xFFFFFFFF}}}}};
  const ParsedSettings parsed = parseSettingsText(formatSettingsText(sections));
  EXPECT_TRUE(parsed.badLines.empty());
  ASSERT_EQ(parsed.sections.size(), 3u);
  EXPECT_EQ(parsed.sections[0].name, "Default");
  ASSERT_EQ(parsed.sections[0].entries.size(), 3u);
  EXPECT_EQ(std::get<std::uint32_t>(parsed.sections[0].entries[0].value), 1u);
  EXPECT_EQ(std::get<std::string>(parsed.sections[0].entries[1].value), "Quorix");
  EXPECT_EQ(std::get<std::string>(parsed.sections[0].entries[2].value), "");
  EXPECT_TRUE(parsed.sections[1].entries.empty());
  EXPECT_EQ(std::get<std::uint32_t>(parsed.sections[2].entries[0].value), 0xFFFFFFFFu);
}

TEST(SettingsText, BadLinesAreListedAndGoodOnesKept) {
  const char* text =
      "orphan = dword:1\n"          // 1: no section yet
      "[Default]\n"                 // 2
      "A = dword:12\n"              // 3
      "B = dword:12x\n"             // 4: not a number
      "C = dword:4294967296\n"      // 5: above 32 bits
      "D = qword:1\n"               // 6: unknown type
      "E string:\"x\"\n"            // 7: no '='
      "F = string:\"ok\"\n"         // 8
      "[Broken\n"                   // 9: unclosed header
      "G = dword:1\n"               // 10: below an unreadable header
      "[Other]\r\n"                 // 11: CRLF line end
      "H = dword:0x1F\n";           // 12
  const ParsedSettings parsed = parseSettingsText(text);
  EXPECT_EQ(parsed.badLines, (std::vector<std::size_t>{1, 4, 5, 6, 7, 9, 10}));
  ASSERT_EQ(parsed.sections.size(), 2u);
  ASSERT_EQ(parsed.sections[0].entries.size(), 2u);
  EXPECT_EQ(parsed.sections[0].entries[0].name, "A");
  EXPECT_EQ(parsed.sections[0].entries[1].name, "F");
  EXPECT_EQ(std::get<std::uint32_t>(parsed.sections[1].entries[0].value), 0x1Fu);
}

}  // namespace
}  // namespace quorix::settings
