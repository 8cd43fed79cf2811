#include "Client/Quorix/records/element_names.h"

#include <gtest/gtest.h>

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
