#include "Platform/files/file_copy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/testing/temp_folder.h"

namespace quorix::platform {
namespace {

std::string bytesOf(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

struct CopySizeCase {
  const char* name;
  std::size_t size;
  int pieces;
};

const CopySizeCase kSizes[] = {
    {"Empty", 0, 0},
    {"OneByte", 1, 1},
    {"ExactlyOnePiece", 65'536, 1},
    {"OneByteMore", 65'537, 2},
    {"ThreePieces", 3 * 65'536 - 1, 3},
};

class CopyFileToEnd : public ::testing::TestWithParam<CopySizeCase> {};

TEST_P(CopyFileToEnd, CopiesEveryByteInPieces) {
  ::quorix::testing::TempFolder folder;
  const std::string content = bytesOf(GetParam().size);
  std::ofstream(folder / "source", std::ios::binary) << content;
  const CopyResult result = copyFileToEnd(folder / "source", folder / "target", 0700);
  ASSERT_TRUE(result.status.ok()) << describe(result.status.code);
  EXPECT_EQ(result.bytesCopied, content.size());
  EXPECT_EQ(result.pieces, GetParam().pieces);
  std::ifstream in(folder / "target", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
  struct stat info {};
  ASSERT_EQ(::stat((folder / "target").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CopyFileToEnd, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CopyFileToEndRefuses, AMissingSource) {
  ::quorix::testing::TempFolder folder;
  EXPECT_EQ(copyFileToEnd(folder / "absent", folder / "target", 0600).status.code, FileCode::NotFound);
  EXPECT_NE(::access((folder / "target").c_str(), F_OK), 0);
}

TEST(CopyFileToEndReplaces, ALinkAtTheTargetWithoutFollowingIt) {
  ::quorix::testing::TempFolder folder;
  std::ofstream(folder / "source") << "new";
  std::ofstream(folder / "victim") << "keep";
  ASSERT_EQ(::symlink((folder / "victim").c_str(), (folder / "target").c_str()), 0);
  ASSERT_TRUE(copyFileToEnd(folder / "source", folder / "target", 0600).status.ok());
  std::ifstream victim(folder / "victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");
  EXPECT_EQ(entryKind(folder / "target"), PathKind::File);
  std::ifstream target(folder / "target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "new");
}

TEST(CopyFileToEndReplaces, AnOlderTargetWhole) {
  ::quorix::testing::TempFolder folder;
  std::ofstream(folder / "source") << "ab";
  std::ofstream(folder / "target") << "older and longer";
  ASSERT_TRUE(copyFileToEnd(folder / "source", folder / "target", 0644).status.ok());
  std::ifstream in(folder / "target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "ab");
}

TEST(CopyFileToEndFailing, LeavesTheTargetAndNoTemporary) {
  ::quorix::testing::TempFolder folder;
  std::ofstream(folder / "target") << "old";
  EXPECT_FALSE(copyFileToEnd(folder / "absent", folder / "target", 0755).status.ok());
  std::ifstream again(folder / "target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "old");
  EXPECT_NE(::access((folder / ("target.tmp-" + std::to_string(::getpid()))).c_str(), F_OK), 0);
}

}  // namespace
}  // namespace quorix::platform
