#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "system_root.h"
#include "testing/case_names.h"
#include "testing/fixture_tree.h"

namespace quorix::hardware {
namespace {

using testing::FixtureTree;
using testing::PrintTo;

// A file's bytes: a regular file, which tells its size, or a pipe, which
// tells none (as the files of /proc and /sys), read whole or refused when
// longer than allowed. What a pipe holds beyond the most allowed fits the
// pipe's buffer, so its writer is never left writing to a reader gone.
struct ReadCase {
  const char* name;
  bool pipe;
  std::size_t bytes;
  std::size_t maxBytes;
  bool read;
};

class SystemRootRead : public ::testing::TestWithParam<ReadCase> {};

std::string patternOf(std::size_t bytes) {
  std::string text(bytes, '\0');
  for (std::size_t i = 0; i < bytes; ++i) text[i] = static_cast<char>('a' + i % 23);
  return text;
}

TEST_P(SystemRootRead, WholeOrNothing) {
  const ReadCase& c = GetParam();
  FixtureTree tree;
  const std::string content = patternOf(c.bytes);
  std::thread writer;
  if (c.pipe) {
    tree.makeDirectory("/proc");
    const std::string path = tree.directory() + "/proc/piped";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    writer = std::thread([path, &content] {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      std::size_t written = 0;
      while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n <= 0) break;  // the reader gave up: a file too long
        written += static_cast<std::size_t>(n);
      }
      ::close(fd);
    });
  } else {
    tree.write("/proc/piped", content);
  }
  std::string out = "left over";
  const bool read = tree.root().readFile("/proc/piped", out, c.maxBytes);
  if (writer.joinable()) writer.join();
  EXPECT_EQ(read, c.read);
  if (c.read) {
    EXPECT_EQ(out, content);
  } else {
    EXPECT_EQ(out, "");
    EXPECT_EQ(errno, EFBIG);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SystemRootRead,
    ::testing::Values(ReadCase{"Empty", false, 0, 100, true}, ReadCase{"Small", false, 10, 100, true},
                      ReadCase{"ExactlyTheMost", false, 100, 100, true},
                      ReadCase{"OneByteOver", false, 101, 100, false},
                      ReadCase{"LargerThanAPage", false, 70000, 1u << 20, true},
                      ReadCase{"PipeEmpty", true, 0, 100, true}, ReadCase{"PipeOfSeveralPages", true, 70000, 1u << 20, true},
                      ReadCase{"PipeExactlyTheMost", true, 5000, 5000, true},
                      ReadCase{"PipeOneByteOver", true, 5001, 5000, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemRootFile, AMissingFileTellsWhy) {
  FixtureTree tree;
  std::string out = "left over";
  errno = 0;
  EXPECT_FALSE(tree.root().readFile("/etc/missing", out));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace quorix::hardware
