#include "Client/Quorix/notes/folder_names.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Client/Quorix/notes/notes_test_support.h"
#include "Platform/files/file_io.h"

namespace quorix::client {
namespace {

struct NameCase {
  const char* label;
  std::string name;
  bool safe;
};

class FolderNameSafety : public ::testing::TestWithParam<NameCase> {};

TEST_P(FolderNameSafety, RefusesNamesThatLeaveTheFolder) {
  EXPECT_EQ(IsSafeFolderName(GetParam().name), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FolderNameSafety,
    ::testing::Values(NameCase{"Plain", "Work", true}, NameCase{"Blanks", "My notes 2", true},
                      NameCase{"SingleDotInside", "v1.2", true}, NameCase{"Empty", "", false},
                      NameCase{"Dot", ".", false}, NameCase{"DotDot", "..", false},
                      NameCase{"DotDotInside", "a..b", false}, NameCase{"Slash", "a/b", false},
                      NameCase{"Backslash", "a\\b", false}, NameCase{"ParentPath", "../etc", false},
                      NameCase{"Nul", std::string("a\0b", 3), false},
                      NameCase{"CompoundTemp", "Inbox.~qx123", false}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.label; });

TEST(FolderNames, LowerCasesAsciiOnly) { EXPECT_EQ(LowerFolderName("InBOX-\xC4"), "inbox-\xC4"); }

TEST(FolderNames, FindsEntriesIgnoringCaseAndPrefersTheExactName) {
  quorix::testing::TempFolder dir("qx_names");
  testing::writeFile(dir.path() + "/Inbox", {1});
  testing::writeFile(dir.path() + "/work", {1});
  testing::writeFile(dir.path() + "/Work", {1});
  std::string found;
  EXPECT_EQ(FindFolderEntry(dir.path(), "inbox", &found), FolderLookup::found);
  EXPECT_EQ(found, "Inbox");
  EXPECT_EQ(FindFolderEntry(dir.path(), "Work", &found), FolderLookup::found);
  EXPECT_EQ(found, "Work");
  EXPECT_EQ(FindFolderEntry(dir.path(), "work", &found), FolderLookup::found);
  EXPECT_EQ(found, "work");
  EXPECT_EQ(FindFolderEntry(dir.path(), "Sent", &found), FolderLookup::notFound);
  EXPECT_EQ(FindFolderEntry(dir.path(), "../Inbox", &found), FolderLookup::unsafeName);
}

TEST(FolderNames, ListsRegularFilesWithoutTemporaryFiles) {
  quorix::testing::TempFolder dir("qx_names");
  testing::writeFile(dir.path() + "/Inbox", {1});
  testing::writeFile(dir.path() + "/Inbox.~qx5a", {1});
  ASSERT_TRUE(platform::makeFolder(dir.path() + "/Sub", 0700).ok());
  std::vector<std::string> files = ListFolderFiles(dir.path());
  EXPECT_EQ(files, std::vector<std::string>{"Inbox"});
  EXPECT_TRUE(ListFolderFiles(dir.path() + "/missing").empty());
}

}  // namespace
}  // namespace quorix::client
