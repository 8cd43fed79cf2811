#include "Client/Quorix/notes/address_lists.h"

#include <gtest/gtest.h>

namespace quorix::client {
namespace {

struct RemoveCase {
  const char* name;
  const char* list;
  const char* removed;
  const char* expected;
};

class RemoveAddress : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveAddress, RemovesOnlyEqualEntries) {
  const RemoveCase& c = GetParam();
  EXPECT_EQ(removeAddress(c.list, c.removed), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RemoveAddress,
    ::testing::Values(RemoveCase{"SenderInCc", "me;pc9;pc7", "pc7", "me;pc9;"},
                      RemoveCase{"PrefixOfAnotherName", "pc10;pc1;", "pc1", "pc10;"},
                      RemoveCase{"TailOfAnotherName", "xpc1;pc1", "pc1", "xpc1;"},
                      RemoveCase{"CaseIgnored", "PC7;pc8;", "pc7", "pc8;"},
                      RemoveCase{"EmptyEntriesGo", ";;pc2;;pc3;", "pc9", "pc2;pc3;"},
                      RemoveCase{"EveryCopyGoes", "pc7;pc2;pc7;", "pc7", "pc2;"},
                      RemoveCase{"NothingLeft", "pc7;", "pc7", ""},
                      RemoveCase{"EmptyList", "", "pc7", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AddressLists, DisplayFormReplacesSeparatorsAndTrimsTheEnd) {
  EXPECT_EQ(displayAddressList("pc1;pc2;"), "pc1, pc2");
  EXPECT_EQ(displayAddressList("pc1; "), "pc1");
  EXPECT_EQ(displayAddressList(""), "");
  EXPECT_EQ(splitAddressList(";a;;b;"), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace quorix::client
