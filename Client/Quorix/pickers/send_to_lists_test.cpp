#include "Client/Quorix/pickers/send_to_lists.h"

#include <gtest/gtest.h>

namespace quorix::client {
namespace {

struct ListCase {
  const char* name;
  const char* to;
  const char* cc;
  const char* message;
  const char* finalTo;
  const char* finalCc;
};

class SendToListsTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(SendToListsTest, AreNormalisedAsTheDialogDoes) {
  const ListCase& c = GetParam();
  const SendToLists lists = prepareSendToLists(c.to, c.cc);
  EXPECT_EQ(lists.message, c.message);
  EXPECT_EQ(lists.to, c.finalTo);
  EXPECT_EQ(lists.cc, c.finalCc);
  EXPECT_EQ(lists.third, "");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SendToListsTest,
    ::testing::Values(ListCase{"MixedSeparatorsAndCase", "PC1, pc1 pc2", "", "", "pc1;pc2;", ""},
                      ListCase{"CcLosesToNames", "pc1;pc2", "pc2;pc3", "", "pc1;pc2;", "pc3;"},
                      ListCase{"TailOfAToNameStays", "pc1", "xpc1", "", "pc1;", "xpc1;"},
                      ListCase{"BlanksOnly", "   ", "pc1", "Please specify a PC name.", "", ""},
                      ListCase{"SemicolonsOnly", ";;;", "", "Please specify a PC name.", "", ""},
                      ListCase{"LeadingComma", ",pc1", "", "", "", ""},
                      ListCase{"TrimmedAndTabs", " \tpc5\t;pc6 \n", " pc6 , pc7", "", "pc5;pc6;", "pc7;"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ActivePcLines, CapitalisedAndTheLastPieceWithoutSeparatorDropped) {
  EXPECT_EQ(activePcLines("desk1;admin;;srv"), (std::vector<std::string>{"Desk1", "Admin"}));
  EXPECT_EQ(activePcLines(" pc2; "), (std::vector<std::string>{"Pc2"}));
  EXPECT_EQ(pickedList({"Desk1", "Pc2"}), "Desk1;Pc2;");
}

}  // namespace
}  // namespace quorix::client
