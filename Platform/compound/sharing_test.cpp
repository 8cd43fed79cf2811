// The exclusive-open rule: a file, or an element of an open file, opened
// by one user cannot be opened again until released, within this process
// and from another one; and what read-only handles refuse.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/compound/compound_test_support.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::compound {
namespace {

using testing::inChild;
using testing::pattern;
using testing::readWholeStream;
using quorix::testing::TempFolder;
using testing::writeWholeStream;


class Sharing : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "Inbox";
    Storage root;
    ASSERT_EQ(createFile(path_, CreateMode::failIfExists, root), Result::ok);
    ASSERT_EQ(writeWholeStream(root, "C        1", pattern(10, 1)), Result::ok);
    Storage sub;
    ASSERT_EQ(root.createStorage(u"ReminderTypes", CreateMode::failIfExists, sub), Result::ok);
    ASSERT_EQ(writeWholeStream(sub, "C        1", pattern(20, 2)), Result::ok);
  }
  TempFolder dir_;
  std::string path_;
};

TEST_F(Sharing, SecondOpenOfFileIsRefusedUntilReleased) {
  Storage first;
  ASSERT_EQ(openFile(path_, Access::readWrite, first), Result::ok);
  Storage second;
  EXPECT_EQ(openFile(path_, Access::readWrite, second), Result::sharingViolation);
  EXPECT_EQ(openFile(path_, Access::read, second), Result::sharingViolation);
  EXPECT_EQ(createFile(path_, CreateMode::replace, second), Result::sharingViolation);
  EXPECT_EQ(inChild([&] {
              Storage other;
              return openFile(path_, Access::read, other);
            }),
            static_cast<int>(Result::sharingViolation));
  ASSERT_EQ(first.release(), Result::ok);
  EXPECT_EQ(openFile(path_, Access::readWrite, second), Result::ok);
}

TEST_F(Sharing, OtherProcessOpensAfterRelease) {
  {
    Storage first;
    ASSERT_EQ(openFile(path_, Access::readWrite, first), Result::ok);
  }
  EXPECT_EQ(inChild([&] {
              Storage other;
              return openFile(path_, Access::readWrite, other);
            }),
            static_cast<int>(Result::ok));
}

// A stream handle keeps the file open (and locked) after its root storage
// has been released.
TEST_F(Sharing, ChildHandleKeepsFileOpen) {
  Stream stream;
  {
    Storage root;
    ASSERT_EQ(openFile(path_, Access::readWrite, root), Result::ok);
    ASSERT_EQ(root.openStream(u"C        1", Access::readWrite, stream), Result::ok);
  }
  Storage again;
  EXPECT_EQ(openFile(path_, Access::read, again), Result::sharingViolation);
  std::size_t done = 0;
  EXPECT_EQ(stream.write("abc", 3, done), Result::ok);
  ASSERT_EQ(stream.release(), Result::ok);
  ASSERT_EQ(openFile(path_, Access::read, again), Result::ok);
  std::vector<std::uint8_t> back;
  ASSERT_EQ(readWholeStream(again, "C        1", back), Result::ok);
  EXPECT_EQ(std::string(back.begin(), back.begin() + 3), "abc");
}

TEST_F(Sharing, ElementOpenedTwiceIsRefused) {
  Storage root;
  ASSERT_EQ(openFile(path_, Access::readWrite, root), Result::ok);
  Stream first;
  Stream second;
  ASSERT_EQ(root.openStream(u"C        1", Access::read, first), Result::ok);
  EXPECT_EQ(root.openStream(u"c        1", Access::read, second), Result::sharingViolation);
  EXPECT_EQ(root.createStream(u"C        1", CreateMode::replace, second), Result::sharingViolation);
  EXPECT_EQ(root.renameElement(u"C        1", u"D        1"), Result::sharingViolation);
  ASSERT_EQ(first.release(), Result::ok);
  EXPECT_EQ(root.openStream(u"C        1", Access::readWrite, second), Result::ok);

  Storage sub;
  Storage subAgain;
  ASSERT_EQ(root.openStorage(u"ReminderTypes", Access::readWrite, sub), Result::ok);
  EXPECT_EQ(root.openStorage(u"ReminderTypes", Access::readWrite, subAgain), Result::sharingViolation);
  ASSERT_EQ(sub.release(), Result::ok);
  // A storage whose element is open cannot be renamed or replaced.
  ASSERT_EQ(root.openStorage(u"ReminderTypes", Access::readWrite, sub), Result::ok);
  Stream inner;
  ASSERT_EQ(sub.openStream(u"C        1", Access::read, inner), Result::ok);
  ASSERT_EQ(sub.release(), Result::ok);
  EXPECT_EQ(root.renameElement(u"ReminderTypes", u"Other"), Result::sharingViolation);
  EXPECT_EQ(root.createStorage(u"ReminderTypes", CreateMode::replace, sub), Result::sharingViolation);
}

TEST_F(Sharing, DestroyedElementRevertsItsOpenHandles) {
  Storage root;
  ASSERT_EQ(openFile(path_, Access::readWrite, root), Result::ok);
  Storage sub;
  ASSERT_EQ(root.openStorage(u"ReminderTypes", Access::readWrite, sub), Result::ok);
  Stream inner;
  ASSERT_EQ(sub.openStream(u"C        1", Access::readWrite, inner), Result::ok);
  ASSERT_EQ(root.destroyElement(u"ReminderTypes"), Result::ok);
  std::size_t done = 0;
  char buffer[4];
  EXPECT_EQ(inner.read(buffer, sizeof buffer, done), Result::reverted);
  EXPECT_EQ(inner.write("x", 1, done), Result::reverted);
  std::vector<ElementInfo> children;
  EXPECT_EQ(sub.enumerate(children), Result::reverted);
  // A new element may take the freed entries while the old handles live.
  Storage fresh;
  ASSERT_EQ(root.createStorage(u"ReminderTypes", CreateMode::failIfExists, fresh), Result::ok);
  EXPECT_EQ(inner.release(), Result::ok);
  EXPECT_EQ(sub.release(), Result::ok);
  EXPECT_EQ(fresh.enumerate(children), Result::ok);
  EXPECT_TRUE(children.empty());
}

TEST_F(Sharing, ReadOnlyHandlesRefuseChanges) {
  Storage root;
  ASSERT_EQ(openFile(path_, Access::read, root), Result::ok);
  Stream stream;
  EXPECT_EQ(root.openStream(u"C        1", Access::readWrite, stream), Result::accessDenied);
  EXPECT_EQ(root.createStream(u"new", CreateMode::failIfExists, stream), Result::accessDenied);
  EXPECT_EQ(root.destroyElement(u"C        1"), Result::accessDenied);
  EXPECT_EQ(root.renameElement(u"C        1", u"x"), Result::accessDenied);
  ASSERT_EQ(root.openStream(u"C        1", Access::read, stream), Result::ok);
  std::size_t done = 0;
  EXPECT_EQ(stream.write("x", 1, done), Result::accessDenied);
  EXPECT_EQ(stream.setSize(0), Result::accessDenied);
  Storage sub;
  ASSERT_EQ(root.openStorage(u"ReminderTypes", Access::read, sub), Result::ok);
  Stream inner;
  EXPECT_EQ(sub.openStream(u"C        1", Access::readWrite, inner), Result::accessDenied);
}

TEST_F(Sharing, CreateFileModes) {
  Storage root;
  EXPECT_EQ(createFile(path_, CreateMode::failIfExists, root), Result::alreadyExists);
  EXPECT_EQ(createFile(dir_ / "missing/folder", CreateMode::replace, root), Result::fileNotFound);
  EXPECT_EQ(openFile(dir_ / "absent", Access::readWrite, root), Result::fileNotFound);
  // Replace gives an empty file and leaves no temporary file behind.
  ASSERT_EQ(createFile(path_, CreateMode::replace, root), Result::ok);
  std::vector<ElementInfo> children;
  ASSERT_EQ(root.enumerate(children), Result::ok);
  EXPECT_TRUE(children.empty());
  ASSERT_EQ(root.release(), Result::ok);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) ++files;
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace quorix::compound
