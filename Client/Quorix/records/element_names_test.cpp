#include "Client/Quorix/records/element_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/byte_codec.h"

namespace quorix::client {
namespace {

std::u16string wide(std::string_view text) { return NarrowToWide(text); }

struct MadeName {
  const char* label;
  int (*make)(std::int64_t, std::u16string&);
  std::int64_t number;
  int result;
  const char* expected;
};

const MadeName kMadeNames[] = {
    {"noteSeven", MakeElementName, 7, 1, "C        7"},
    {"noteZero", MakeElementName, 0, 1, "C        0"},
    {"bodyTwelve", MakeBodyElementName, 12, 1, "D       12"},
    {"bodyNineDigits", MakeBodyElementName, 123456789, 1, "D123456789"},
    {"reminderMax", MakeReminderElementName, 999999999, 1, "R999999999"},
    {"typeStorage", MakeTypeStorageName, 3, 1, "C        3"},
    {"noteTooLarge", MakeElementName, 1000000000, 0, ""},
    {"noteNegative", MakeElementName, -5, 0, ""},
    {"reminderTooLarge", MakeReminderElementName, 4294967296LL, 0, ""},
};

class MakeNameTest : public ::testing::TestWithParam<MadeName> {};

TEST_P(MakeNameTest, GivesLetterAndNineColumnsOrRefuses) {
  const MadeName& c = GetParam();
  std::u16string out = u"stale";
  EXPECT_EQ(c.make(c.number, out), c.result);
  EXPECT_EQ(out, wide(c.expected));
  if (c.result == 1) {
    EXPECT_EQ(out.size(), kElementNameLength);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, MakeNameTest, ::testing::ValuesIn(kMadeNames),
                         [](const auto& info) { return std::string(info.param.label); });

struct ParsedName {
  const char* label;
  std::string name;
  int isItem;
  int isReminder;
  int parsed;
  std::uint32_t number;
  int parsedReminder;
};

const ParsedName kParsedNames[] = {
    {"noteSeven", "C        7", 1, 0, 1, 7, 0},
    {"noteNine", "C123456789", 1, 0, 1, 123456789, 0},
    {"bodyTwelve", "D       12", 0, 0, 1, 12, 0},
    {"reminderFour", "R        4", 0, 1, 0, 4, 1},
    {"lettersAfterBlanks", "C       abc", 0, 0, 0, 0, 0},
    {"singleLetter", "C", 1, 0, 0, 0, 0},
    {"allBlanks", "C         ", 1, 0, 1, 0, 0},
    {"blankInsideDigits", "C   12 345", 0, 0, 0, 0, 0},
    {"trailingBlank", "C      12 ", 0, 0, 1, 12, 0},
    {"negative", "C       -5", 0, 0, 0, 0, 0},
    {"plusSign", "D       +5", 0, 0, 0, 0, 0},
    {"lowerCaseLetter", "c        7", 0, 0, 0, 0, 0},
    {"otherLetter", "X        7", 0, 0, 0, 0, 0},
    {"empty", "", 0, 0, 0, 0, 0},
    {"shortDigits", "C 12", 1, 0, 0, 0, 0},
    {"onlyFirstTenCount", "C        7xyz", 1, 0, 1, 7, 0},
};

class ParseNameTest : public ::testing::TestWithParam<ParsedName> {};

TEST_P(ParseNameTest, ChecksAndParses) {
  const ParsedName& c = GetParam();
  EXPECT_EQ(IsItemElementName(c.name), c.isItem);
  EXPECT_EQ(IsReminderElementName(c.name), c.isReminder);
  std::uint32_t number = 99;
  EXPECT_EQ(ParseElementId(c.name, &number), c.parsed);
  EXPECT_EQ(number, c.parsed == 1 ? c.number : 0u);
  number = 99;
  EXPECT_EQ(ParseReminderElementId(c.name, &number), c.parsedReminder);
  EXPECT_EQ(number, c.parsedReminder == 1 ? c.number : 0u);
}

INSTANTIATE_TEST_SUITE_P(Names, ParseNameTest, ::testing::ValuesIn(kParsedNames),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ElementNames, WideningIsByteForByteBothWays) {
  std::u16string w;
  EXPECT_EQ(AnsiToWide(std::string("A\xE9z", 3), w), 1);
  EXPECT_EQ(w, (std::u16string{u'A', char16_t{0xE9}, u'z'}));
  std::string n;
  EXPECT_EQ(WideToAnsi(std::u16string{u'B', char16_t{0x1FF}}, n), 1);
  EXPECT_EQ(n, std::string("B\xFF", 2));
}

struct NextIdCase {
  const char* label;
  std::vector<std::string> streams;
  std::vector<std::string> storages;
  int result;
  std::uint32_t next;
  int reminderResult;
  std::uint32_t nextReminder;
};

const NextIdCase kNextIds[] = {
    {"empty", {}, {}, 1, 1, 1, 1},
    {"threeAndNine", {"C        3", "C        9", "D       40"}, {}, 1, 10, 1, 1},
    {"onlyZero", {"C        0"}, {}, 1, 2, 1, 1},
    {"onlyBodies", {"D       12"}, {}, 1, 1, 1, 1},
    {"storagesCountToo", {"R        5"}, {"C       20"}, 1, 21, 1, 6},
    {"malformedIgnored", {"C       abc", "C       -4", "Cfoo", "R  1  2   "}, {}, 1, 1, 1, 1},
    {"highestNameable", {"C999999999", "R999999998"}, {}, 0, 999999999, 1, 999999999},
    // Names that sort above the highest plain name without being higher.
    {"leadingZerosBelowPlain", {"C        8", "C000000003"}, {}, 1, 9, 1, 1},
    {"leadingZerosHighest", {"C       12", "C  0000500"}, {}, 1, 501, 1, 1},
    {"allBlanksIsZero", {"C         "}, {}, 1, 2, 1, 1},
    {"lowerCaseLetterIgnored", {"c       50", "C        4", "r       70"}, {}, 1, 5, 1, 1},
    {"junkAboveHighest", {"C   12A456", "C   12;456", "C     7 7 ", "C       30"}, {}, 1, 31, 1, 1},
    {"longerNameCountsByFirstTen", {"C        5xyz", "C        2", "R       11ab"}, {}, 1, 6, 1, 12},
    {"otherLettersAround", {"D999999999", "D       77", "E        1", "Z        9", "\xFF        9", "B       99",
                            "C        6", "R        3"}, {}, 1, 7, 1, 4},
};

class NextIdTest : public ::testing::TestWithParam<NextIdCase> {};

TEST_P(NextIdTest, IsHighestPlusOne) {
  const NextIdCase& c = GetParam();
  compound::Storage root;
  ASSERT_EQ(compound::createInMemory(root), compound::Result::ok);
  for (const std::string& name : c.streams) {
    compound::Stream s;
    ASSERT_EQ(root.createStream(wide(name), compound::CreateMode::failIfExists, s), compound::Result::ok) << name;
  }
  for (const std::string& name : c.storages) {
    compound::Storage s;
    ASSERT_EQ(root.createStorage(wide(name), compound::CreateMode::failIfExists, s), compound::Result::ok) << name;
  }
  std::uint32_t next = 0;
  EXPECT_EQ(NextElementId(&root, &next), c.result);
  EXPECT_EQ(next, c.next);
  EXPECT_EQ(NextReminderElementId(&root, &next), c.reminderResult);
  EXPECT_EQ(next, c.nextReminder);
}

INSTANTIATE_TEST_SUITE_P(Storages, NextIdTest, ::testing::ValuesIn(kNextIds),
                         [](const auto& info) { return std::string(info.param.label); });

// The definition itself: every element's name narrowed and tested.
int referenceNextId(const compound::Storage& storage, char letter, std::uint32_t* out) {
  std::vector<compound::ElementInfo> elements;
  *out = 1;
  if (storage.enumerate(elements) != compound::Result::ok) return 0;
  std::uint32_t highest = 1;
  bool found = false;
  for (const compound::ElementInfo& element : elements) {
    std::string name;
    WideToAnsi(element.name, name);
    std::uint32_t number = 0;
    const bool item = letter == 'C' ? IsItemElementName(name) == 1 && ParseElementId(name, &number) == 1
                                    : IsReminderElementName(name) == 1 && ParseReminderElementId(name, &number) == 1;
    if (!item) continue;
    highest = std::max(highest, number);
    found = true;
  }
  if (!found) return 1;
  if (highest >= kMaxElementNumber) {
    *out = highest;
    return 0;
  }
  *out = highest + 1;
  return 1;
}

// Units above 0xFF that narrow to the letter, a blank or a digit sort after
// every ASCII unit: such names still count by their narrowed form.
TEST(ElementNames, NextIdCountsNamesThatNarrowToItems) {
  struct Case {
    const char* label;
    std::vector<std::u16string> names;
    std::uint32_t next;
  };
  const Case cases[] = {
      {"wideFirstUnit", {u"\u0143       42", u"C        7"}, 43},
      {"wideLastUnitBelowPlain", {u"C       1\u0135", u"C       19"}, 20},
      {"wideLastUnitAbovePlain", {u"C       1\u0135", u"C        9"}, 16},
      {"wideDigitsWithZeros", {u"C  \u0130\u0130\u0130\u0130\u0131\u0132\u0133", u"C       99"}, 124},
      {"wideBlank", {u"C\u0120\u0120\u0120\u0120\u0120\u0120\u0120 5", u"C        3"}, 6},
      {"wideButNotAnItem", {u"C       9\u017F", u"C        3"}, 4},
  };
  for (const Case& c : cases) {
    compound::Storage root;
    ASSERT_EQ(compound::createInMemory(root), compound::Result::ok);
    for (const std::u16string& name : c.names) {
      compound::Stream stream;
      ASSERT_EQ(root.createStream(name, compound::CreateMode::failIfExists, stream), compound::Result::ok) << c.label;
    }
    std::uint32_t next = 0;
    EXPECT_EQ(NextElementId(&root, &next), 1) << c.label;
    EXPECT_EQ(next, c.next) << c.label;
  }
}

// Storages of random names, many of them near-items, give what the
// definition gives.
TEST(ElementNames, NextIdAgreesWithTheDefinitionOnRandomStorages) {
  const std::u16string alphabet =
      u"CCCCDDRRcr  0123456789AZ:-\u0130\u0131\u0135\u0139\u0120\u0143\u0152\u017F\u00E9\u00FF";
  std::uint32_t state = 12345;
  const auto next = [&state](std::uint32_t bound) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % bound;
  };
  for (int round = 0; round < 60; ++round) {
    compound::Storage root;
    ASSERT_EQ(compound::createInMemory(root), compound::Result::ok);
    const int count = static_cast<int>(next(300));
    for (int i = 0; i < count; ++i) {
      std::u16string name;
      name.push_back(alphabet[next(10)]);  // mostly letters first
      const std::uint32_t length = next(8) == 0 ? 11 + next(4) : next(6) == 0 ? 1 + next(12) : 10;
      const std::uint32_t blanks = next(10);
      for (std::uint32_t k = 1; k < length; ++k) {
        const bool blank = k <= blanks && next(6) != 0;
        name.push_back(blank ? u' ' : next(5) == 0 ? alphabet[next(static_cast<std::uint32_t>(alphabet.size()))]
                                                   : static_cast<char16_t>(u'0' + next(10)));
      }
      compound::Stream stream;
      compound::Storage storage;
      // Equal names (in the storage's sense) are simply not added twice.
      if (next(10) == 0) {
        (void)root.createStorage(name, compound::CreateMode::failIfExists, storage);
      } else {
        (void)root.createStream(name, compound::CreateMode::failIfExists, stream);
      }
    }
    for (const char letter : {'C', 'R'}) {
      std::uint32_t expected = 0;
      std::uint32_t got = 0;
      const int expectedResult = referenceNextId(root, letter, &expected);
      const int result = letter == 'C' ? NextElementId(&root, &got) : NextReminderElementId(&root, &got);
      EXPECT_EQ(result, expectedResult) << "round " << round << " letter " << letter;
      EXPECT_EQ(got, expected) << "round " << round << " letter " << letter;
    }
  }
}

TEST(ElementNames, NextIdOfMissingStorageIsZeroWithOne) {
  std::uint32_t next = 0;
  EXPECT_EQ(NextElementId(nullptr, &next), 0);
  EXPECT_EQ(next, 1u);
  compound::Storage closed;
  next = 0;
  EXPECT_EQ(NextReminderElementId(&closed, &next), 0);
  EXPECT_EQ(next, 1u);
}

}  // namespace
}  // namespace quorix::client
