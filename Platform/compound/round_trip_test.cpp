// Streams and storages written, committed, reopened and read back, at every
// size boundary of the format, on disk and in memory, in both versions.
#include <gtest/gtest.h>

#include "Platform/compound/compound_test_support.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::compound {
namespace {

using testing::pattern;
using testing::readWholeStream;
using quorix::testing::TempFolder;
using testing::wide;
using testing::writeWholeStream;
using quorix::loadU32;

struct SizeCase {
  const char* name;
  std::size_t size;
};

void PrintTo(const SizeCase& value, std::ostream* out) { *out << value.name; }

const SizeCase kSizes[] = {
    {"empty", 0},           {"one", 1},
    {"miniSectorLess1", 63}, {"miniSector", 64},
    {"miniSectorPlus1", 65}, {"cutoffLess1", 4095},
    {"cutoff", 4096},        {"cutoffPlus1", 4097},
    {"regularSector", 512 * 20}, {"large", 300000},
};

struct Backend {
  const char* name;
  bool onDisk;
  std::uint16_t version;
};

void PrintTo(const Backend& value, std::ostream* out) { *out << value.name; }

const Backend kBackends[] = {{"disk3", true, 3}, {"memory3", false, 3}, {"disk4", true, 4}};

class SizeRoundTrip : public ::testing::TestWithParam<std::tuple<SizeCase, Backend>> {
 protected:
  // Creates a store, runs `fill` on its root, commits, and reopens it.
  void roundTrip(const std::function<void(Storage&)>& fill, Storage& reopened) {
    const Backend& backend = std::get<1>(GetParam());
    FileOptions options;
    options.version = backend.version;
    Storage root;
    if (backend.onDisk) {
      ASSERT_EQ(createFile(dir_ / "store", CreateMode::failIfExists, root, options), Result::ok);
    } else {
      ASSERT_EQ(createInMemory(root, options), Result::ok);
    }
    fill(root);
    ASSERT_EQ(root.commit(), Result::ok);
    if (backend.onDisk) {
      ASSERT_EQ(root.release(), Result::ok);
      ASSERT_EQ(openFile(dir_ / "store", Access::readWrite, reopened), Result::ok);
    } else {
      std::vector<std::uint8_t> image;
      ASSERT_EQ(root.saveImage(image), Result::ok);
      ASSERT_EQ(openInMemory(image, Access::readWrite, reopened), Result::ok);
    }
  }

  TempFolder dir_;
};

TEST_P(SizeRoundTrip, StreamReadsBackAfterReopen) {
  const std::size_t size = std::get<0>(GetParam()).size;
  const auto bytes = pattern(size, 7);
  Storage root;
  roundTrip([&](Storage& s) {
    ASSERT_EQ(writeWholeStream(s, "data", bytes), Result::ok);
    Storage sub;
    ASSERT_EQ(s.createStorage(u"inner", CreateMode::failIfExists, sub), Result::ok);
    ASSERT_EQ(writeWholeStream(sub, "nested", bytes), Result::ok);
  }, root);
  std::vector<std::uint8_t> back;
  ASSERT_EQ(readWholeStream(root, "data", back), Result::ok);
  EXPECT_EQ(back, bytes);
  Storage sub;
  ASSERT_EQ(root.openStorage(u"inner", Access::read, sub), Result::ok);
  ASSERT_EQ(readWholeStream(sub, "nested", back), Result::ok);
  EXPECT_EQ(back, bytes);
}

// Rewriting a stream to every other size moves it between the mini stream
// and regular sectors and back; its neighbours must not change.
TEST_P(SizeRoundTrip, ResizeToEveryOtherSizeKeepsNeighbours) {
  const std::size_t size = std::get<0>(GetParam()).size;
  const auto neighbour = pattern(5000, 99);
  const auto small = pattern(100, 98);
  Storage root;
  roundTrip([&](Storage& s) {
    ASSERT_EQ(writeWholeStream(s, "before", neighbour), Result::ok);
    ASSERT_EQ(writeWholeStream(s, "small", small), Result::ok);
    ASSERT_EQ(writeWholeStream(s, "target", pattern(size, 1)), Result::ok);
  }, root);
  std::uint32_t seed = 2;
  for (const SizeCase& other : kSizes) {
    const auto bytes = pattern(other.size, ++seed);
    Stream stream;
    ASSERT_EQ(root.openStream(u"target", Access::readWrite, stream), Result::ok);
    ASSERT_EQ(stream.setSize(other.size), Result::ok) << other.name;
    std::size_t done = 0;
    ASSERT_EQ(stream.write(bytes.data(), bytes.size(), done), Result::ok) << other.name;
    ASSERT_EQ(stream.commit(), Result::ok);
    ASSERT_EQ(stream.release(), Result::ok);
    std::vector<std::uint8_t> back;
    ASSERT_EQ(readWholeStream(root, "target", back), Result::ok);
    EXPECT_EQ(back, bytes) << "from " << size << " to " << other.name;
  }
  std::vector<std::uint8_t> back;
  ASSERT_EQ(readWholeStream(root, "before", back), Result::ok);
  EXPECT_EQ(back, neighbour);
  ASSERT_EQ(readWholeStream(root, "small", back), Result::ok);
  EXPECT_EQ(back, small);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeRoundTrip, ::testing::Combine(::testing::ValuesIn(kSizes), ::testing::ValuesIn(kBackends)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// A stream of more than 109 FAT sectors' worth (7.1 MB) needs DIFAT sectors.
TEST(LargeFile, StreamNeedingDifatReadsBack) {
  TempFolder dir;
  const auto bytes = pattern(9 * 1024 * 1024 + 17, 5);
  {
    Storage root;
    ASSERT_EQ(createFile(dir / "big", CreateMode::failIfExists, root), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "big", bytes), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "tail", pattern(3000, 6)), Result::ok);
    ASSERT_EQ(root.release(), Result::ok);
  }
  Storage root;
  ASSERT_EQ(openFile(dir / "big", Access::readWrite, root), Result::ok);
  std::vector<std::uint8_t> back;
  ASSERT_EQ(readWholeStream(root, "big", back), Result::ok);
  EXPECT_EQ(back, bytes);
  // The DIFAT header field is set.
  std::vector<std::uint8_t> image;
  ASSERT_EQ(root.saveImage(image), Result::ok);
  EXPECT_GE(loadU32(image.data() + 72), 1u) << "DIFAT sector count";
  // Shrinking it frees the tail again and the file stays sound.
  Stream stream;
  ASSERT_EQ(root.openStream(u"big", Access::readWrite, stream), Result::ok);
  ASSERT_EQ(stream.setSize(1000), Result::ok);
  ASSERT_EQ(stream.release(), Result::ok);
  ASSERT_EQ(root.release(), Result::ok);
  ASSERT_EQ(openFile(dir / "big", Access::read, root), Result::ok);
  ASSERT_EQ(readWholeStream(root, "big", back), Result::ok);
  EXPECT_EQ(back, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 1000));
  ASSERT_EQ(readWholeStream(root, "tail", back), Result::ok);
  EXPECT_EQ(back, pattern(3000, 6));
}

TEST(LargeFile, ManyStreamsInNestedStorages) {
  Storage root;
  ASSERT_EQ(createInMemory(root), Result::ok);
  for (int s = 0; s < 5; ++s) {
    Storage sub;
    ASSERT_EQ(root.createStorage(wide("S" + std::to_string(s)), CreateMode::failIfExists, sub), Result::ok);
    for (int i = 0; i < 300; ++i) {
      ASSERT_EQ(writeWholeStream(sub, "R" + std::to_string(i), pattern(static_cast<std::size_t>(i * 13), i)),
                Result::ok);
    }
  }
  std::vector<std::uint8_t> image;
  ASSERT_EQ(root.saveImage(image), Result::ok);
  Storage again;
  ASSERT_EQ(openInMemory(image, Access::read, again), Result::ok);
  for (int s = 0; s < 5; ++s) {
    Storage sub;
    ASSERT_EQ(again.openStorage(wide("S" + std::to_string(s)), Access::read, sub), Result::ok);
    std::vector<ElementInfo> children;
    ASSERT_EQ(sub.enumerate(children), Result::ok);
    ASSERT_EQ(children.size(), 300u);
    for (int i = 0; i < 300; i += 37) {
      std::vector<std::uint8_t> back;
      ASSERT_EQ(readWholeStream(sub, "R" + std::to_string(i), back), Result::ok);
      EXPECT_EQ(back, pattern(static_cast<std::size_t>(i * 13), i));
    }
  }
}

}  // namespace
}  // namespace quorix::compound
