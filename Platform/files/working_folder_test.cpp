#include "Platform/files/working_folder.h"

#include <gtest/gtest.h>

#include "Platform/testing/temp_folder.h"

namespace quorix::platform {
namespace {

// Puts the current folder back however the test ends.
class CurrentFolderKeeper {
 public:
  CurrentFolderKeeper() { EXPECT_TRUE(currentFolder(saved_).ok()); }
  ~CurrentFolderKeeper() { EXPECT_TRUE(changeFolder(saved_).ok()); }
  CurrentFolderKeeper(const CurrentFolderKeeper&) = delete;
  CurrentFolderKeeper& operator=(const CurrentFolderKeeper&) = delete;

 private:
  std::string saved_;
};

TEST(WorkingFolder, ChangesAndTellsTheCurrentFolder) {
  CurrentFolderKeeper keeper;
  testing::TempFolder folder;
  ASSERT_TRUE(makeFolder(folder / "sub").ok());
  ASSERT_TRUE(changeFolder(folder / "sub").ok());
  std::string now;
  ASSERT_TRUE(currentFolder(now).ok());
  EXPECT_TRUE(sameFile(now, folder / "sub"));
  // Relative names now resolve there.
  EXPECT_EQ(pathKind("."), PathKind::Folder);
  EXPECT_TRUE(sameFile("..", folder.path()));
}

TEST(WorkingFolder, AFailedChangeKeepsTheCurrentFolder) {
  CurrentFolderKeeper keeper;
  testing::TempFolder folder;
  ASSERT_TRUE(changeFolder(folder.path()).ok());
  EXPECT_EQ(changeFolder(folder / "none").code, FileCode::NotFound);
  std::string now;
  ASSERT_TRUE(currentFolder(now).ok());
  EXPECT_TRUE(sameFile(now, folder.path()));
}

}  // namespace
}  // namespace quorix::platform
