// The storage and stream operations: create/open modes and their refusals,
// seek and size, CopyTo of streams and storages, commit and revert in both
// modes, and storages that live in memory.
#include <gtest/gtest.h>

#include "Platform/compound/compound_test_support.h"
#include "Platform/testing/temp_folder.h"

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

class Ops : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(createInMemory(root_), Result::ok); }
  Storage root_;
};

TEST_F(Ops, CreateAndOpenRefusals) {
  Stream stream;
  Storage storage;
  const struct {
    const char* name;
    std::function<Result()> call;
    Result expected;
  } cases[] = {
      {"emptyName", [&] { return root_.createStream(u"", CreateMode::replace, stream); }, Result::invalidName},
      {"nameOf32", [&] { return root_.createStream(std::u16string(32, u'a'), CreateMode::replace, stream); },
       Result::invalidName},
      {"slashInName", [&] { return root_.createStorage(u"a/b", CreateMode::replace, storage); }, Result::invalidName},
      {"openMissing", [&] { return root_.openStream(u"missing", Access::read, stream); }, Result::notFound},
      {"streamAsStorage", [&] { return root_.openStorage(u"s", Access::read, storage); }, Result::wrongType},
      {"storageAsStream", [&] { return root_.openStream(u"d", Access::read, stream); }, Result::wrongType},
      {"createExisting", [&] { return root_.createStream(u"S", CreateMode::failIfExists, stream); },
       Result::alreadyExists},
      {"createExistingStorage", [&] { return root_.createStorage(u"D", CreateMode::failIfExists, storage); },
       Result::alreadyExists},
      {"destroyMissing", [&] { return root_.destroyElement(u"missing"); }, Result::notFound},
      {"emptyHandle", [&] { return Stream().commit(); }, Result::invalidArgument},
  };
  ASSERT_EQ(writeWholeStream(root_, "s", pattern(10, 1)), Result::ok);
  ASSERT_EQ(root_.createStorage(u"d", CreateMode::failIfExists, storage), Result::ok);
  ASSERT_EQ(storage.release(), Result::ok);
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;
  EXPECT_EQ(root_.createStream(std::u16string(31, u'a'), CreateMode::failIfExists, stream), Result::ok);
}

TEST_F(Ops, ReplaceSwapsKindAndDropsContents) {
  Storage sub;
  ASSERT_EQ(root_.createStorage(u"x", CreateMode::failIfExists, sub), Result::ok);
  ASSERT_EQ(writeWholeStream(sub, "inner", pattern(10000, 1)), Result::ok);
  ASSERT_EQ(sub.release(), Result::ok);
  Stream stream;
  ASSERT_EQ(root_.createStream(u"X", CreateMode::replace, stream), Result::ok);
  ElementInfo info;
  ASSERT_EQ(stream.stat(info), Result::ok);
  EXPECT_EQ(info.type, ElementType::stream);
  EXPECT_EQ(info.size, 0u);
  EXPECT_EQ(narrow(info.name), "X");
}

TEST_F(Ops, SeekTable) {
  Stream stream;
  ASSERT_EQ(root_.createStream(u"s", CreateMode::failIfExists, stream), Result::ok);
  std::size_t done = 0;
  ASSERT_EQ(stream.write("0123456789", 10, done), Result::ok);
  const struct {
    const char* name;
    std::int64_t offset;
    SeekOrigin origin;
    Result result;
    std::uint64_t position;  // after the seek
  } cases[] = {
      {"toStart", 0, SeekOrigin::begin, Result::ok, 0},
      {"forward", 4, SeekOrigin::current, Result::ok, 4},
      {"back", -3, SeekOrigin::current, Result::ok, 1},
      {"beforeStart", -2, SeekOrigin::current, Result::invalidArgument, 1},
      {"fromEnd", -1, SeekOrigin::end, Result::ok, 9},
      {"pastEnd", 5, SeekOrigin::end, Result::ok, 15},
      {"negativeFromBegin", -1, SeekOrigin::begin, Result::invalidArgument, 15},
  };
  for (const auto& c : cases) {
    std::uint64_t position = 99;
    EXPECT_EQ(stream.seek(c.offset, c.origin, &position), c.result) << c.name;
    std::uint64_t now = 0;
    ASSERT_EQ(stream.seek(0, SeekOrigin::current, &now), Result::ok);
    EXPECT_EQ(now, c.position) << c.name;
  }
  // Reading past the end gives nothing; writing there fills the gap with zeros.
  char buffer[8];
  ASSERT_EQ(stream.read(buffer, sizeof buffer, done), Result::ok);
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(stream.write("Z", 1, done), Result::ok);
  ASSERT_EQ(stream.seek(8, SeekOrigin::begin), Result::ok);
  ASSERT_EQ(stream.read(buffer, sizeof buffer, done), Result::ok);
  ASSERT_EQ(done, 8u);
  EXPECT_EQ(std::string(buffer, 8), std::string("89\0\0\0\0\0Z", 8));
}

TEST_F(Ops, SetSizeGrowsWithZerosAndShrinks) {
  Stream stream;
  ASSERT_EQ(root_.createStream(u"s", CreateMode::failIfExists, stream), Result::ok);
  const auto bytes = pattern(5000, 3);
  std::size_t done = 0;
  ASSERT_EQ(stream.write(bytes.data(), bytes.size(), done), Result::ok);
  ASSERT_EQ(stream.setSize(100), Result::ok);   // regular to mini
  ASSERT_EQ(stream.setSize(6000), Result::ok);  // and back, with zeros after 100
  ASSERT_EQ(stream.release(), Result::ok);
  std::vector<std::uint8_t> back;
  ASSERT_EQ(readWholeStream(root_, "s", back), Result::ok);
  ASSERT_EQ(back.size(), 6000u);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 100, back.begin()));
  EXPECT_TRUE(std::all_of(back.begin() + 100, back.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(Ops, StreamCopyToCopiesFromPositionAndAdvancesBoth) {
  ASSERT_EQ(writeWholeStream(root_, "src", pattern(9000, 4)), Result::ok);
  Stream source;
  Stream target;
  ASSERT_EQ(root_.openStream(u"src", Access::read, source), Result::ok);
  ASSERT_EQ(root_.createStream(u"dst", CreateMode::failIfExists, target), Result::ok);
  ASSERT_EQ(source.seek(1000, SeekOrigin::begin), Result::ok);
  std::uint64_t read = 0;
  std::uint64_t written = 0;
  ASSERT_EQ(source.copyTo(target, 100000, &read, &written), Result::ok);  // more than there is
  EXPECT_EQ(read, 8000u);
  EXPECT_EQ(written, 8000u);
  EXPECT_EQ(source.copyTo(source, 10), Result::invalidArgument);
  ASSERT_EQ(target.release(), Result::ok);
  std::vector<std::uint8_t> back;
  ASSERT_EQ(readWholeStream(root_, "dst", back), Result::ok);
  const auto bytes = pattern(9000, 4);
  EXPECT_EQ(back, std::vector<std::uint8_t>(bytes.begin() + 1000, bytes.end()));
}

TEST_F(Ops, StorageCopyToAnotherFileCopiesEverything) {
  Storage sub;
  ASSERT_EQ(root_.createStorage(u"RemindersData", CreateMode::failIfExists, sub), Result::ok);
  ClassId clsid{};
  clsid[0] = 0x42;
  ASSERT_EQ(sub.setClass(clsid), Result::ok);
  Storage deeper;
  ASSERT_EQ(sub.createStorage(u"C        1", CreateMode::failIfExists, deeper), Result::ok);
  ASSERT_EQ(writeWholeStream(deeper, "R        1", pattern(300, 5)), Result::ok);
  ASSERT_EQ(writeWholeStream(sub, "big", pattern(70000, 6)), Result::ok);
  ASSERT_EQ(writeWholeStream(root_, "top", pattern(10, 7)), Result::ok);
  (void)deeper.release();
  (void)sub.release();

  TempFolder dir;
  Storage copy;
  ASSERT_EQ(createFile(dir / "TempReminders", CreateMode::replace, copy), Result::ok);
  ASSERT_EQ(writeWholeStream(copy, "top", pattern(5, 8)), Result::ok);  // replaced by the copy
  ASSERT_EQ(root_.copyTo(copy), Result::ok);
  ASSERT_EQ(copy.commit(), Result::ok);
  Snapshot original;
  Snapshot copied;
  ASSERT_EQ(takeSnapshot(root_, original), Result::ok);
  ASSERT_EQ(takeSnapshot(copy, copied), Result::ok);
  EXPECT_EQ(copied, original);
  ASSERT_EQ(copy.openStorage(u"RemindersData", Access::read, sub), Result::ok);
  ElementInfo info;
  ASSERT_EQ(sub.stat(info), Result::ok);
  EXPECT_EQ(info.clsid, clsid);
  // Copying a storage into itself or below itself is refused.
  (void)sub.release();
  ASSERT_EQ(root_.openStorage(u"RemindersData", Access::readWrite, sub), Result::ok);
  EXPECT_EQ(root_.copyTo(sub), Result::invalidArgument);
  EXPECT_EQ(sub.copyTo(sub), Result::invalidArgument);
}

// The room no element holds: none in a file just written, the sectors of
// what was destroyed (regular and mini), none again in a copy.
TEST_F(Ops, FreeRoomIsWhatDeletionsLeftAndACopyLeavesOut) {
  TempFolder dir;
  Storage file;
  ASSERT_EQ(createFile(dir / "f", CreateMode::replace, file), Result::ok);
  ASSERT_EQ(writeWholeStream(file, "big", pattern(70000, 1)), Result::ok);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(writeWholeStream(file, "small" + std::to_string(i), pattern(3000, 2)), Result::ok);
  ASSERT_EQ(writeWholeStream(file, "tail", pattern(10000, 3)), Result::ok);
  ASSERT_EQ(file.commit(), Result::ok);
  std::uint64_t room = 1;
  ASSERT_EQ(file.freeRoom(room), Result::ok);
  EXPECT_LT(room, 4096u);

  ASSERT_EQ(file.destroyElement(u"big"), Result::ok);
  for (int i = 0; i < 10; i += 2) ASSERT_EQ(file.destroyElement(wide("small" + std::to_string(i))), Result::ok);
  ASSERT_EQ(file.commit(), Result::ok);
  ASSERT_EQ(file.freeRoom(room), Result::ok);
  EXPECT_GE(room, 70000u + 5 * 3000u);

  Storage copy;
  ASSERT_EQ(createFile(dir / "copy", CreateMode::replace, copy), Result::ok);
  ASSERT_EQ(file.copyTo(copy), Result::ok);
  ASSERT_EQ(copy.commit(), Result::ok);
  ASSERT_EQ(copy.freeRoom(room), Result::ok);
  EXPECT_LT(room, 4096u);
  EXPECT_EQ(Storage().freeRoom(room), Result::invalidArgument);
}

TEST_F(Ops, EnumerateReportsNameTypeAndSize) {
  ASSERT_EQ(writeWholeStream(root_, "D        12", pattern(4097, 1)), Result::ok);
  ASSERT_EQ(writeWholeStream(root_, "C        12", pattern(63, 1)), Result::ok);
  Storage sub;
  ASSERT_EQ(root_.createStorage(u"RemindersData", CreateMode::failIfExists, sub), Result::ok);
  std::vector<ElementInfo> children;
  ASSERT_EQ(root_.enumerate(children), Result::ok);
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(narrow(children[0].name), "C        12");
  EXPECT_EQ(children[0].type, ElementType::stream);
  EXPECT_EQ(children[0].size, 63u);
  EXPECT_EQ(narrow(children[1].name), "D        12");
  EXPECT_EQ(children[1].size, 4097u);
  EXPECT_EQ(narrow(children[2].name), "RemindersData");
  EXPECT_EQ(children[2].type, ElementType::storage);
  ElementInfo rootInfo;
  ASSERT_EQ(root_.stat(rootInfo), Result::ok);
  EXPECT_EQ(rootInfo.type, ElementType::root);
}

TEST(Transacted, RevertDropsChangesAndCommitKeepsThem) {
  TempFolder dir;
  const std::string path = dir / "store";
  FileOptions transacted;
  transacted.transacted = true;
  {
    Storage root;
    ASSERT_EQ(createFile(path, CreateMode::failIfExists, root, transacted), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "kept", pattern(100, 1)), Result::ok);
    ASSERT_EQ(root.commit(), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "dropped", pattern(100, 2)), Result::ok);
    Stream open;
    ASSERT_EQ(root.openStream(u"kept", Access::readWrite, open), Result::ok);
    ASSERT_EQ(root.revert(), Result::ok);
    std::size_t done = 0;
    EXPECT_EQ(open.write("x", 1, done), Result::reverted);
    Stream gone;
    EXPECT_EQ(root.openStream(u"dropped", Access::read, gone), Result::notFound);
    ASSERT_EQ(writeWholeStream(root, "uncommitted", pattern(10, 3)), Result::ok);
    // Released without a commit: dropped too.
  }
  Storage root;
  ASSERT_EQ(openFile(path, Access::read, root), Result::ok);
  Snapshot snapshot;
  ASSERT_EQ(takeSnapshot(root, snapshot), Result::ok);
  EXPECT_EQ(snapshot.size(), 1u);
  EXPECT_EQ(snapshot.count("kept"), 1u);
}

// Direct mode: changes reach the file at a commit or with the last handle.
TEST(Direct, LastReleaseWritesPendingChanges) {
  TempFolder dir;
  const std::string path = dir / "UnSentMsg";
  {
    Storage root;
    ASSERT_EQ(createFile(path, CreateMode::failIfExists, root), Result::ok);
    Stream stream;
    ASSERT_EQ(root.createStream(u"12345", CreateMode::failIfExists, stream), Result::ok);
    std::size_t done = 0;
    ASSERT_EQ(stream.write("note", 4, done), Result::ok);
    ASSERT_EQ(stream.revert(), Result::ok);  // nothing to drop in direct mode
  }
  Storage root;
  ASSERT_EQ(openFile(path, Access::read, root), Result::ok);
  std::vector<std::uint8_t> back;
  ASSERT_EQ(readWholeStream(root, "12345", back), Result::ok);
  EXPECT_EQ(std::string(back.begin(), back.end()), "note");
}

TEST(Memory, ImageRoundTripsAndIsARealCompoundFile) {
  Storage object;
  ASSERT_EQ(createInMemory(object), Result::ok);
  ASSERT_EQ(writeWholeStream(object, "\x01Ole10Native", pattern(3000, 9)), Result::ok);
  std::vector<std::uint8_t> image;
  ASSERT_EQ(object.saveImage(image), Result::ok);
  ASSERT_GE(image.size(), 512u);
  EXPECT_EQ(image[0], 0xD0);
  Storage again;
  ASSERT_EQ(openInMemory(image, Access::readWrite, again), Result::ok);
  std::vector<std::uint8_t> back;
  ASSERT_EQ(readWholeStream(again, "\x01Ole10Native", back), Result::ok);
  EXPECT_EQ(back, pattern(3000, 9));
  Storage sub;
  ASSERT_EQ(again.createStorage(u"s", CreateMode::failIfExists, sub), Result::ok);
  std::vector<std::uint8_t> fromChild;
  EXPECT_EQ(sub.saveImage(fromChild), Result::invalidArgument);
}

}  // namespace
}  // namespace quorix::compound
