#include "Platform/files/folder_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Platform/testing/temp_folder.h"

namespace quorix::platform {
namespace {

TEST(FolderList, ListsEveryEntryButDotAndDotDotWithItsKind) {
  testing::TempFolder folder;
  std::ofstream(folder / "file") << "x";
  std::filesystem::create_directory(folder / "sub");
  std::filesystem::create_symlink(folder / "file", folder / "link");
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(listFolder(folder.path(), entries).ok());
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  struct Case {
    const char* name;
    PathKind kind;
  } expected[] = {{"file", PathKind::File}, {"link", PathKind::Other}, {"sub", PathKind::Folder}};
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].kind, expected[i].kind);
  }
  std::vector<std::string> names;
  ASSERT_TRUE(listFolderNames(folder.path(), names).ok());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"file", "link", "sub"}));
}

TEST(FolderList, FailuresLeaveNothing) {
  testing::TempFolder folder;
  std::ofstream(folder / "file") << "x";
  struct Case {
    const char* name;
    std::string path;
    FileCode expected;
  } cases[] = {
      {"missing folder", folder / "none", FileCode::NotFound},
      {"a file", folder / "file", FileCode::NotAFolder},
      {"empty path", "", FileCode::NotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> names = {"stale"};
    EXPECT_EQ(listFolderNames(c.path, names).code, c.expected);
    EXPECT_TRUE(names.empty());
  }
  std::vector<std::string> names = {"stale"};
  ASSERT_TRUE(listFolderNames(folder.path(), names).ok());  // replaces what the list held
  EXPECT_EQ(names, std::vector<std::string>{"file"});
}

}  // namespace
}  // namespace quorix::platform
