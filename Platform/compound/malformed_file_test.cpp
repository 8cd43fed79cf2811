// Damaged files: each is refused with corrupt when opened, never crashes or
// hangs, and is left as it was. Files with harmless oddities that other
// writers produce still open.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "Common/byte_codec.h"
#include "Platform/compound/compound_test_support.h"
#include "Platform/testing/temp_folder.h"
#include "Platform/compound/format.h"

namespace quorix::compound {
namespace {

using testing::narrow;
using testing::pattern;
using testing::readWholeStream;
using testing::Snapshot;
using testing::takeSnapshot;
using quorix::testing::TempFolder;
using testing::wide;
using testing::writeWholeStream;

// A small sound version 3 file and accessors to its structures by offset.
class Image {
 public:
  Image() {
    Storage root;
    EXPECT_EQ(createInMemory(root), Result::ok);
    EXPECT_EQ(writeWholeStream(root, "mini", pattern(100, 1)), Result::ok);
    EXPECT_EQ(writeWholeStream(root, "regular", pattern(5000, 2)), Result::ok);
    EXPECT_EQ(writeWholeStream(root, "regular2", pattern(6000, 3)), Result::ok);
    Storage sub;
    EXPECT_EQ(root.createStorage(u"sub", CreateMode::failIfExists, sub), Result::ok);
    EXPECT_EQ(writeWholeStream(sub, "inner", pattern(300, 4)), Result::ok);
    (void)sub.release();
    EXPECT_EQ(root.saveImage(bytes), Result::ok);
  }

  std::uint32_t u32(std::size_t offset) const { return loadU32(bytes.data() + offset); }
  void set32(std::size_t offset, std::uint32_t value) { storeU32(bytes.data() + offset, value); }
  void set16(std::size_t offset, std::uint16_t value) { storeU16(bytes.data() + offset, value); }
  static std::size_t sector(std::uint32_t s) { return (std::size_t{s} + 1) * 512; }
  std::size_t fatEntry(std::uint32_t s) const { return sector(u32(76)) + 4 * std::size_t{s}; }
  std::uint32_t next(std::uint32_t s) const { return u32(fatEntry(s)); }
  std::size_t miniFatEntry(std::uint32_t m) const { return sector(u32(60)) + 4 * std::size_t{m}; }
  // Offset of directory entry `id`, following the directory chain.
  std::size_t entry(std::uint32_t id) const {
    std::uint32_t s = u32(48);
    for (std::uint32_t i = 0; i < id / 4; ++i) s = next(s);
    return sector(s) + 128 * (id % 4);
  }
  std::uint32_t find(const std::string& name) const {
    for (std::uint32_t id = 0; id < 64; ++id) {
      const std::size_t at = entry(id);
      std::string found;
      for (std::size_t i = 0; i + 2 < loadU16(bytes.data() + at + 64); i += 2) {
        found.push_back(static_cast<char>(bytes[at + i]));
      }
      if (found == name) return id;
    }
    ADD_FAILURE() << "no entry " << name;
    return 0;
  }
  std::size_t field(const std::string& name, std::size_t offset) const { return entry(find(name)) + offset; }

  std::vector<std::uint8_t> bytes;
};

// Entry field offsets.
constexpr std::size_t kType = 66, kLeft = 68, kRight = 72, kChild = 76, kStart = 116, kSize = 120;

struct DamageCase {
  const char* name;
  std::function<void(Image&)> damage;
};

const DamageCase kDamage[] = {
    {"emptyFile", [](Image& i) { i.bytes.clear(); }},
    {"truncatedHeader", [](Image& i) { i.bytes.resize(100); }},
    {"badSignature", [](Image& i) { i.bytes[0] = 0; }},
    {"badByteOrder", [](Image& i) { i.set16(28, 0xFEFF); }},
    {"wrongSectorShift", [](Image& i) { i.set16(30, 12); }},
    {"version4WithSmallSectors", [](Image& i) { i.set16(26, 4); }},
    {"wrongMiniSectorShift", [](Image& i) { i.set16(32, 7); }},
    {"wrongCutoff", [](Image& i) { i.set32(56, 8192); }},
    {"fatCountPastFile", [](Image& i) { i.set32(44, 1000); }},
    {"fatCountZero", [](Image& i) { i.set32(44, 0); }},
    {"fatSectorPastEnd", [](Image& i) { i.set32(76, 90000); }},
    {"difatPointsAtFatSector", [](Image& i) {
       i.set32(44, 110);
       i.set32(68, i.u32(76));
       i.set32(72, 1);
     }},
    {"directoryStartPastEnd", [](Image& i) { i.set32(48, 90000); }},
    {"directoryChainLoop", [](Image& i) { i.set32(i.fatEntry(i.u32(48)), i.u32(48)); }},
    {"fatLoopOnItself", [](Image& i) {
       const std::uint32_t start = i.u32(i.field("regular", kStart));
       i.set32(i.fatEntry(start), start);
     }},
    {"fatLoopBackToStart", [](Image& i) {
       std::uint32_t s = i.u32(i.field("regular", kStart));
       const std::uint32_t first = s;
       while (i.next(s) != kEndOfChain) s = i.next(s);
       i.set32(i.fatEntry(s), first);
     }},
    {"chainThroughFreeSector", [](Image& i) {
       const std::uint32_t start = i.u32(i.field("regular", kStart));
       i.set32(i.fatEntry(start), kFreeSector);
     }},
    {"streamStartPastEnd", [](Image& i) { i.set32(i.field("regular", kStart), 90000); }},
    {"streamSizePastChain", [](Image& i) { i.set32(i.field("regular", kSize), 50000); }},
    {"miniSizePastChain", [](Image& i) { i.set32(i.field("mini", kSize), 4000); }},
    {"miniChainLoop", [](Image& i) {
       const std::uint32_t start = i.u32(i.field("mini", kStart));
       i.set32(i.miniFatEntry(start), start);
     }},
    {"miniStartPastMiniStream", [](Image& i) { i.set32(i.field("mini", kStart), 5000); }},
    {"miniStreamSizePastFile", [](Image& i) { i.set32(i.entry(0) + kSize, 0x7FFFFFFF); }},
    {"crossLinkedChains", [](Image& i) {
       i.set32(i.field("regular2", kStart), i.u32(i.field("regular", kStart)));
       i.set32(i.field("regular2", kSize), 5000);
     }},
    {"directoryCycle", [](Image& i) { i.set32(i.field("sub", kChild), 0); }},
    {"storageIsItsOwnChild", [](Image& i) { i.set32(i.field("sub", kChild), i.find("sub")); }},
    {"siblingLinkedTwice", [](Image& i) {
       const std::uint32_t top = i.u32(i.entry(0) + kChild);
       const std::uint32_t other = i.u32(i.entry(top) + kLeft) != kNoEntry ? i.u32(i.entry(top) + kLeft)
                                                                            : i.u32(i.entry(top) + kRight);
       i.set32(i.field("inner", kLeft), other);
     }},
    {"linkOutOfRange", [](Image& i) { i.set32(i.field("inner", kRight), 5000); }},
    {"rootNotRoot", [](Image& i) { i.bytes[i.entry(0) + kType] = kEntryStorage; }},
    {"unknownEntryType", [](Image& i) { i.bytes[i.field("inner", kType)] = 7; }},
    {"reachedUnusedEntry", [](Image& i) { i.bytes[i.field("inner", kType)] = kEntryUnused; }},
    {"badNameLength", [](Image& i) { i.set16(i.field("inner", 64), 200); }},
    {"duplicateNames", [](Image& i) {
       // "regular2" becomes "REGULAR", equal to "regular" without case.
       const std::size_t at = i.field("regular2", 0);
       const std::string name = "REGULAR";
       for (std::size_t k = 0; k < name.size(); ++k) i.set16(at + 2 * k, static_cast<std::uint8_t>(name[k]));
       i.set16(at + 2 * name.size(), 0);
       i.set16(at + 64, static_cast<std::uint16_t>(2 * name.size() + 2));
     }},
    {"truncatedFile", [](Image& i) { i.bytes.resize(i.bytes.size() / 2); }},
};

void PrintTo(const DamageCase& value, std::ostream* out) { *out << value.name; }

class DamagedFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, IsRefusedAsCorrupt) {
  Image image;
  GetParam().damage(image);
  Storage root;
  EXPECT_EQ(openInMemory(image.bytes, Access::readWrite, root), Result::corrupt);
  EXPECT_FALSE(root);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedFile, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedFile, OnDiskIsReportedAndLeftAsItWas) {
  TempFolder dir;
  Image image;
  image.set32(image.field("regular", kSize), 50000);
  const std::string path = dir / "Reminders";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.bytes.data()),
                                               static_cast<std::streamsize>(image.bytes.size()));
  Storage root;
  EXPECT_EQ(openFile(path, Access::readWrite, root), Result::corrupt);
  EXPECT_EQ(createFile(path, CreateMode::failIfExists, root), Result::alreadyExists);
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, image.bytes);
}

// Oddities of other writers that must not stop a file from opening.
TEST(TolerableFile, OutOfOrderTreeIsRebuiltAndStillFindsEveryName) {
  Image image;
  // Swapping two names breaks the tree's order (and swaps their contents).
  const std::size_t a = image.field("mini", 0);
  const std::size_t b = image.field("regular", 0);
  for (std::size_t k = 0; k < 66; ++k) std::swap(image.bytes[a + k], image.bytes[b + k]);
  Storage root;
  ASSERT_EQ(openInMemory(image.bytes, Access::readWrite, root), Result::ok);
  Snapshot snapshot;
  ASSERT_EQ(takeSnapshot(root, snapshot), Result::ok);
  EXPECT_EQ(snapshot.size(), 5u);
  EXPECT_EQ(snapshot["mini"].size(), 5000u);
  EXPECT_EQ(snapshot["regular"].size(), 100u);
  for (const auto& [path, contents] : snapshot) {
    if (path.find('/') != std::string::npos) continue;
    Stream stream;
    Storage storage;
    const bool found = root.openStream(wide(path), Access::read, stream) == Result::ok ||
                       root.openStorage(wide(path), Access::read, storage) == Result::ok;
    EXPECT_TRUE(found) << path;
  }
  // A change and a commit store a valid tree.
  ASSERT_EQ(writeWholeStream(root, "added", pattern(10, 9)), Result::ok);
  std::vector<std::uint8_t> saved;
  ASSERT_EQ(root.saveImage(saved), Result::ok);
  Storage again;
  ASSERT_EQ(openInMemory(saved, Access::read, again), Result::ok);
  Snapshot after;
  ASSERT_EQ(takeSnapshot(again, after), Result::ok);
  EXPECT_EQ(after.size(), 6u);
}

TEST(TolerableFile, JunkInHighSizeBitsAndStreamChildLinks) {
  Image image;
  image.set32(image.field("regular", kSize + 4), 0xDEADBEEF);  // version 3 ignores the high half
  image.set32(image.field("regular", kChild), 3);              // a stream has no children
  Storage root;
  ASSERT_EQ(openInMemory(image.bytes, Access::read, root), Result::ok);
  std::vector<std::uint8_t> back;
  ASSERT_EQ(readWholeStream(root, "regular", back), Result::ok);
  EXPECT_EQ(back, pattern(5000, 2));
}

// Random damage anywhere in the tables: every variant opens or is refused,
// and one that opens can be read whole and changed without harm.
TEST(DamagedFile, RandomDamageNeverCrashes) {
  const Image sound;
  std::mt19937 random(2024);
  int opened = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> bytes = sound.bytes;
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int f = 0; f < flips; ++f) {
      // Mostly the header and table sectors, sometimes anywhere.
      const std::size_t limit = (random() % 4 == 0) ? bytes.size() : std::min<std::size_t>(bytes.size(), 2048);
      const std::size_t at = random() % limit;
      bytes[at] = static_cast<std::uint8_t>(random());
    }
    Storage root;
    const Result r = openInMemory(bytes, Access::readWrite, root);
    if (r != Result::ok) {
      EXPECT_EQ(r, Result::corrupt) << "round " << round;
      continue;
    }
    ++opened;
    Snapshot snapshot;
    (void)takeSnapshot(root, snapshot);
    (void)writeWholeStream(root, "x", pattern(5000, static_cast<std::uint32_t>(round)));
    (void)root.destroyElement(u"mini");
    std::vector<std::uint8_t> saved;
    if (root.saveImage(saved) == Result::ok) {
      Storage again;
      EXPECT_EQ(openInMemory(saved, Access::read, again), Result::ok) << "round " << round;
    }
  }
  EXPECT_GT(opened, 0);
}

}  // namespace
}  // namespace quorix::compound
