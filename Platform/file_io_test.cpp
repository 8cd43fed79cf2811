#include "Platform/file_io.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Platform/testing/temp_folder.h"

namespace quorix::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(FileIo, ReadAtTellsAShortReadAndZeroesTheRest) {
  testing::TempFolder folder;
  writeText(folder / "f", "abcdef");
  const int fd = ::open((folder / "f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::uint8_t buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), 0xFF);
  std::size_t got = 0;
  EXPECT_EQ(readAt(fd, 2, buffer, sizeof buffer, &got).code, FileCode::ShortRead);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(buffer[0], 'c');
  EXPECT_EQ(buffer[4], 0);
  EXPECT_EQ(buffer[7], 0);
  EXPECT_TRUE(readAt(fd, 0, buffer, 6, &got).ok());
  ::close(fd);
}

TEST(FileIo, WriteAtWritesAtTheOffset) {
  testing::TempFolder folder;
  writeText(folder / "f", "aaaaaa");
  const int fd = ::open((folder / "f").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(writeAt(fd, 2, "XY", 2).ok());
  ::close(fd);
  Bytes bytes;
  ASSERT_TRUE(readWholeFile(folder / "f", 100, bytes).ok());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "aaXYaa");
}

TEST(FileIo, ReplaceAtomicallyLeavesTheNewFileAndNoTemporary) {
  testing::TempFolder folder;
  writeText(folder / "store", "old");
  const Bytes fresh = {'n', 'e', 'w'};
  ASSERT_TRUE(replaceFileAtomically(folder / "store", fresh).ok());
  Bytes bytes;
  ASSERT_TRUE(readWholeFile(folder / "store", 100, bytes).ok());
  EXPECT_EQ(bytes, fresh);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
            1);
}

TEST(FileIo, AFailedReplaceKeepsTheOldFile) {
  testing::TempFolder folder;
  // The target is a folder: the rename fails after the temporary was written.
  std::filesystem::create_directory(folder / "store");
  writeText(folder / "store/keep", "kept");
  const FileStatus status = replaceFileAtomically(folder / "store", Bytes{'x'});
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(std::filesystem::is_directory(folder / "store"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()),
            1);
  EXPECT_EQ(replaceFileAtomically(folder / "missing/store", Bytes{'x'}).code, FileCode::NotFound);
}

TEST(FileIo, ReadWholeFileRefusesAFileAboveTheCap) {
  testing::TempFolder folder;
  writeText(folder / "f", std::string(101, 'a'));
  Bytes bytes{1};
  EXPECT_EQ(readWholeFile(folder / "f", 100, bytes).code, FileCode::TooLarge);
  EXPECT_EQ(bytes, Bytes{1});
  EXPECT_EQ(readWholeFile(folder / "none", 100, bytes).code, FileCode::NotFound);
  ASSERT_TRUE(readFilePrefix(folder / "f", 4, bytes).ok());
  EXPECT_EQ(bytes.size(), 4u);
}

TEST(FileIo, MakeFoldersCreatesEveryLevelAndRefusesAFileInTheWay) {
  testing::TempFolder folder;
  EXPECT_TRUE(makeFolders(folder / "a/b/c").ok());
  EXPECT_EQ(pathKind(folder / "a/b/c"), PathKind::Folder);
  EXPECT_TRUE(makeFolders(folder / "a/b/c/").ok());
  writeText(folder / "a/file", "x");
  EXPECT_EQ(makeFolders(folder / "a/file/d").code, FileCode::NotAFolder);
  EXPECT_EQ(makeFolders("").code, FileCode::NotFound);
}

TEST(FileIo, SameFileComparesDeviceAndInodeNotText) {
  testing::TempFolder folder;
  writeText(folder / "log", "x");
  std::filesystem::create_directory(folder / "sub");
  std::filesystem::create_symlink(folder / "log", folder / "sub/link");
  EXPECT_TRUE(sameFile(folder / "log", folder / "sub/../log"));
  EXPECT_TRUE(sameFile(folder / "log", folder / "sub/link"));
  writeText(folder / "other", "x");
  EXPECT_FALSE(sameFile(folder / "log", folder / "other"));
  EXPECT_FALSE(sameFile(folder / "log", folder / "none"));
}

}  // namespace
}  // namespace quorix::platform
