#include "Platform/files/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Platform/testing/own_file_system.h"
#include "Platform/testing/sync_faults.h"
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


std::string textOf(const std::string& path) {
  Bytes bytes;
  EXPECT_TRUE(readWholeFile(path, 1 << 20, bytes).ok()) << path;
  return std::string(bytes.begin(), bytes.end());
}

std::size_t entriesIn(const std::string& folder) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST(FileIo, EachOpenModeFindsCreatesOrEmptiesAsItSays) {
  struct Case {
    const char* name;
    OpenMode mode;
    bool present;        // the file exists before the open
    FileCode expected;
    const char* write;   // written after a successful open (nullptr: nothing)
    const char* after;   // the file's text afterwards (nullptr: no file)
  } cases[] = {
      {"read a missing file", OpenMode::Read, false, FileCode::NotFound, nullptr, nullptr},
      {"read an existing file", OpenMode::Read, true, FileCode::Ok, nullptr, "old"},
      {"read-write a missing file", OpenMode::ReadWrite, false, FileCode::NotFound, nullptr, nullptr},
      {"read-write writes from the start", OpenMode::ReadWrite, true, FileCode::Ok, "N", "Nld"},
      {"append creates", OpenMode::Append, false, FileCode::Ok, "new", "new"},
      {"append adds at the end", OpenMode::Append, true, FileCode::Ok, "+", "old+"},
      {"append emptied starts over", OpenMode::AppendEmptied, true, FileCode::Ok, "+", "+"},
      {"write emptied creates", OpenMode::WriteEmptied, false, FileCode::Ok, "x", "x"},
      {"write emptied empties", OpenMode::WriteEmptied, true, FileCode::Ok, "", ""},
      {"create new", OpenMode::CreateNew, false, FileCode::Ok, "n", "n"},
      {"create new over an existing file", OpenMode::CreateNew, true, FileCode::AlreadyExists, nullptr, "old"},
      {"create new read-write", OpenMode::CreateNewReadWrite, false, FileCode::Ok, "rw", "rw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    const std::string path = folder / "f";
    if (c.present) writeText(path, "old");
    File file;
    const FileStatus opened = openFile(path, c.mode, file);
    EXPECT_EQ(opened.code, c.expected);
    EXPECT_EQ(file.isOpen(), opened.ok());
    if (c.write) {
      if (c.mode == OpenMode::ReadWrite) {
        EXPECT_TRUE(file.writeAt(0, c.write, std::strlen(c.write)).ok());
      } else {
        EXPECT_TRUE(file.writeAll(c.write).ok());
      }
    }
    EXPECT_TRUE(file.close().ok());
    if (c.after) {
      EXPECT_EQ(textOf(path), c.after);
    } else {
      EXPECT_EQ(pathKind(path), PathKind::Missing);
    }
  }
}

TEST(FileIo, ReadNoFollowRefusesASymbolicLink) {
  testing::TempFolder folder;
  writeText(folder / "target", "x");
  std::filesystem::create_symlink(folder / "target", folder / "link");
  File file;
  EXPECT_FALSE(openFile(folder / "link", OpenMode::ReadNoFollow, file).ok());
  EXPECT_FALSE(file.isOpen());
  EXPECT_TRUE(openFile(folder / "link", OpenMode::Read, file).ok());
  EXPECT_TRUE(openFile(folder / "target", OpenMode::ReadNoFollow, file).ok());
}

TEST(FileIo, AFileMovesAndClosesOnce) {
  testing::TempFolder folder;
  File first;
  ASSERT_TRUE(openFile(folder / "f", OpenMode::WriteEmptied, first).ok());
  const int fd = first.descriptor();
  File second(std::move(first));
  EXPECT_FALSE(first.isOpen());
  EXPECT_EQ(second.descriptor(), fd);
  File third;
  third = std::move(second);
  EXPECT_EQ(third.descriptor(), fd);
  EXPECT_TRUE(third.close().ok());
  EXPECT_FALSE(third.isOpen());
  EXPECT_TRUE(third.close().ok());  // closing a closed file is no error
}

TEST(FileIo, ReadUpToStopsAtTheEndWithoutFillingTheRest) {
  testing::TempFolder folder;
  writeText(folder / "f", "abc");
  File file;
  ASSERT_TRUE(openFile(folder / "f", OpenMode::Read, file).ok());
  char buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), '#');
  std::size_t got = 99;
  EXPECT_TRUE(file.readUpTo(1, buffer, sizeof buffer, got).ok());
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(std::string(buffer, 3), "bc#");
  EXPECT_TRUE(file.readUpTo(10, buffer, sizeof buffer, got).ok());
  EXPECT_EQ(got, 0u);
}

TEST(FileIo, InfoTellsSizeLinksAndKind) {
  testing::TempFolder folder;
  writeText(folder / "f", "12345");
  File file;
  ASSERT_TRUE(openFile(folder / "f", OpenMode::ReadWrite, file).ok());
  FileInfo info;
  ASSERT_TRUE(file.info(info).ok());
  EXPECT_EQ(info.size, 5u);
  EXPECT_EQ(info.links, 1u);
  EXPECT_TRUE(info.regular);
  ASSERT_TRUE(file.truncate(2).ok());
  ASSERT_TRUE(file.sync().ok());
  ASSERT_TRUE(file.syncData().ok());
  ASSERT_TRUE(pathInfo(folder / "f", info).ok());
  EXPECT_EQ(info.size, 2u);
  EXPECT_TRUE(sameFile(file, folder / "f"));
  // Removed while open: the open file has no name left.
  ASSERT_TRUE(removeFile(folder / "f").ok());
  ASSERT_TRUE(file.info(info).ok());
  EXPECT_EQ(info.links, 0u);
  EXPECT_FALSE(sameFile(file, folder / "f"));
  EXPECT_EQ(pathInfo(folder / "f", info).code, FileCode::NotFound);
  ASSERT_TRUE(pathInfo(folder.path(), info).ok());
  EXPECT_FALSE(info.regular);
}

TEST(FileIo, AnExclusiveLockKeepsOtherOpensOut) {
  testing::TempFolder folder;
  writeText(folder / "f", "x");
  File first, second;
  ASSERT_TRUE(openFile(folder / "f", OpenMode::Read, first).ok());
  ASSERT_TRUE(openFile(folder / "f", OpenMode::Read, second).ok());
  EXPECT_TRUE(first.lockExclusiveNoWait().ok());
  EXPECT_EQ(second.lockExclusiveNoWait().code, FileCode::Busy);
  ASSERT_TRUE(first.close().ok());
  EXPECT_TRUE(second.lockExclusiveNoWait().ok());
}

TEST(FileIo, RangeLocksBelongToTheirOpen) {
  testing::TempFolder folder;
  writeText(folder / "log", "0123456789");
  File first, second;
  ASSERT_TRUE(openFile(folder / "log", OpenMode::Append, first).ok());
  ASSERT_TRUE(openFile(folder / "log", OpenMode::Append, second).ok());
  struct Case {
    const char* name;
    std::uint64_t offset, length;
    FileCode expected;
  } cases[] = {
      {"the same range", 0, 10, FileCode::Busy},
      {"an overlapping range", 5, 10, FileCode::Busy},
      {"to the end", 0, 0, FileCode::Busy},
      {"beyond the held range", 10, 5, FileCode::Ok},
  };
  ASSERT_TRUE(first.lockRangeNoWait(0, 10).ok());
  EXPECT_TRUE(first.lockRangeNoWait(0, 10).ok());  // the holder may lock again
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(second.lockRangeNoWait(c.offset, c.length).code, c.expected);
    second.unlockRange(c.offset, c.length);
  }
  first.unlockRange(0, 10);
  EXPECT_TRUE(second.lockRangeNoWait(0, 0).ok());
}

TEST(FileIo, ReplaceNamesTheStepThatFailed) {
  struct Case {
    const char* name;
    std::string temporary;  // relative to the folder; "" for the default
    std::string target;
    bool targetIsFolder;
    FileCode expected;
    ReplaceStep step;
  } cases[] = {
      {"temporary folder missing", "missing/tmp", "store", false, FileCode::NotFound, ReplaceStep::Open},
      {"target is a folder", "", "store", true, FileCode::IoError, ReplaceStep::Rename},
      {"target folder missing", "tmp", "missing/store", false, FileCode::NotFound, ReplaceStep::Rename},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    if (c.targetIsFolder) std::filesystem::create_directory(folder / c.target);
    ReplaceOptions options;
    if (!c.temporary.empty()) options.temporary = folder / c.temporary;
    ReplaceStep step = ReplaceStep::Open;
    if (c.step == ReplaceStep::Open) step = ReplaceStep::Write;  // so that the call must set it
    const FileStatus status = replaceFileAtomically(folder / c.target, Bytes{'x'}, options, &step);
    EXPECT_EQ(status.code, c.expected);
    EXPECT_EQ(step, c.step);
    // Nothing is left behind but what was there.
    EXPECT_EQ(entriesIn(folder.path()), c.targetIsFolder ? 1u : 0u);
  }
}

TEST(FileIo, ReplaceThroughANamedTemporaryWithItsMode) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "staging");
  writeText(folder / "store", "old");
  ReplaceOptions options;
  options.temporary = folder / "staging/store";
  options.mode = 0600;
  ReplaceStep step = ReplaceStep::Open;
  ASSERT_TRUE(replaceFileAtomically(folder / "store", Bytes{'n', 'e', 'w'}, options, &step).ok());
  EXPECT_EQ(textOf(folder / "store"), "new");
  EXPECT_EQ(entriesIn(folder / "staging"), 0u);
  EXPECT_EQ(std::filesystem::status(folder / "store").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A replacement whose folder cannot be synced after the rename: the new
// file is the one read, so the replacement is made; the folder's sync was
// tried again, and its failure comes beside. One whose file cannot be
// synced before the rename: the old file stays, and the failure says why.
TEST(FileIo, ASyncThatFailsAfterTheRenameLeavesTheChangeMade) {
  const struct {
    const char* name;
    testing::SyncFaultTarget target;
    int error;
    bool made;
  } cases[] = {
      {"the folder's sync fails with EIO", testing::SyncFaultTarget::Folders, EIO, true},
      {"the folder's sync meets a full disk", testing::SyncFaultTarget::Folders, ENOSPC, true},
      {"the file's sync fails with EIO", testing::SyncFaultTarget::Files, EIO, false},
      {"the file's sync meets a full disk", testing::SyncFaultTarget::Files, ENOSPC, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    writeText(folder / "store", "old");
    ReplaceStep step = ReplaceStep::Open;
    FileStatus folderSync;
    FileStatus status;
    const std::uint64_t failedBefore = testing::injectedSyncFailures();
    {
      testing::SyncFaultScope fault({c.target, c.error, folder.path()});
      status = replaceFileAtomically(folder / "store", Bytes{'n', 'e', 'w'}, ReplaceOptions{}, &step, &folderSync);
    }
    EXPECT_EQ(status.ok(), c.made);
    EXPECT_EQ(textOf(folder / "store"), c.made ? "new" : "old");
    EXPECT_EQ(entriesIn(folder.path()), 1u);  // no temporary file is left
    if (c.made) {
      EXPECT_EQ(folderSync.error, c.error);
      EXPECT_EQ(testing::injectedSyncFailures() - failedBefore, static_cast<std::uint64_t>(kFolderSyncTries));
    } else {
      EXPECT_EQ(step, ReplaceStep::Sync);
      EXPECT_EQ(status.error, c.error);
      EXPECT_EQ(status.code, c.error == ENOSPC ? FileCode::DiskFull : FileCode::IoError);
    }
  }
  // A folder that syncs: nothing to report.
  testing::TempFolder folder;
  FileStatus folderSync{FileCode::IoError, EIO};
  ASSERT_TRUE(replaceFileAtomically(folder / "store", Bytes{'1'}, ReplaceOptions{}, nullptr, &folderSync).ok());
  EXPECT_TRUE(folderSync.ok());
}

TEST(FileIo, NamesAreRemovedAndRenamed) {
  struct Case {
    const char* name;
    bool fromExists, toExists;
    bool replacing;
    FileCode expected;
    const char* toText;  // "to" afterwards (nullptr: missing)
    bool fromStays;
  } cases[] = {
      {"rename over an existing file", true, true, true, FileCode::Ok, "from", false},
      {"rename to a new name", true, false, true, FileCode::Ok, "from", false},
      {"rename a missing file", false, true, true, FileCode::NotFound, "to", false},
      {"no-replace to a new name", true, false, false, FileCode::Ok, "from", false},
      {"no-replace over an existing file", true, true, false, FileCode::AlreadyExists, "to", true},
      {"no-replace of a missing file", false, false, false, FileCode::NotFound, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    if (c.fromExists) writeText(folder / "from", "from");
    if (c.toExists) writeText(folder / "to", "to");
    const FileStatus status =
        c.replacing ? renameFile(folder / "from", folder / "to") : renameWithoutReplacing(folder / "from", folder / "to");
    EXPECT_EQ(status.code, c.expected);
    if (c.toText) {
      EXPECT_EQ(textOf(folder / "to"), c.toText);
    } else {
      EXPECT_EQ(pathKind(folder / "to"), PathKind::Missing);
    }
    EXPECT_EQ(pathKind(folder / "from") == PathKind::File, c.fromStays);
  }
  testing::TempFolder folder;
  writeText(folder / "f", "x");
  EXPECT_TRUE(removeFile(folder / "f").ok());
  EXPECT_EQ(removeFile(folder / "f").code, FileCode::NotFound);
  std::filesystem::create_directory(folder / "d");
  EXPECT_FALSE(removeFile(folder / "d").ok());
  EXPECT_EQ(pathKind(folder / "d"), PathKind::Folder);
  writeText(folder / "d/inner", "x");
  EXPECT_EQ(removeFolder(folder / "d").error, ENOTEMPTY);
  ASSERT_TRUE(removeFile(folder / "d/inner").ok());
  EXPECT_TRUE(removeFolder(folder / "d").ok());
  EXPECT_EQ(removeFolder(folder / "d").code, FileCode::NotFound);
}

TEST(FileIo, MakeFolderMakesOneLevel) {
  testing::TempFolder folder;
  EXPECT_TRUE(makeFolder(folder / "a").ok());
  EXPECT_TRUE(makeFolder(folder / "a").ok());  // already there
  EXPECT_EQ(makeFolder(folder / "x/y").code, FileCode::NotFound);
  writeText(folder / "file", "x");
  const FileStatus onFile = makeFolder(folder / "file");
  EXPECT_EQ(onFile.code, FileCode::NotAFolder);
  EXPECT_EQ(onFile.error, EEXIST);
}

TEST(FileIo, EntryKindDoesNotFollowLinks) {
  testing::TempFolder folder;
  writeText(folder / "file", "x");
  std::filesystem::create_symlink(folder / "file", folder / "link");
  std::filesystem::create_symlink(folder / "none", folder / "dangling");
  struct Case {
    const char* name;
    PathKind following, notFollowing;
  } cases[] = {
      {"file", PathKind::File, PathKind::File},
      {"link", PathKind::File, PathKind::Other},
      {"dangling", PathKind::Missing, PathKind::Other},
      {"none", PathKind::Missing, PathKind::Missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pathKind(folder / c.name), c.following);
    EXPECT_EQ(entryKind(folder / c.name), c.notFollowing);
  }
  EXPECT_EQ(entryKind(folder.path()), PathKind::Folder);
}

TEST(FileIo, ReadFilePrefixReadsFilesOfUnknownSize) {
  Bytes bytes;
  ASSERT_TRUE(readFilePrefix("/proc/self/status", 1 << 20, bytes).ok());
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "Name:");
  // A large file comes in pieces up to the cap.
  testing::TempFolder folder;
  writeText(folder / "big", std::string(200 * 1024, 'b'));
  ASSERT_TRUE(readFilePrefix(folder / "big", 150 * 1024, bytes).ok());
  EXPECT_EQ(bytes.size(), 150u * 1024);
  ASSERT_TRUE(readFilePrefix(folder / "big", 1 << 20, bytes).ok());
  EXPECT_EQ(bytes.size(), 200u * 1024);
}

TEST(FileIo, EveryCodeHasAText) {
  struct Case {
    int error;
    FileCode code;
    const char* text;
  } cases[] = {
      {ENOENT, FileCode::NotFound, "not found"},
      {ENOSPC, FileCode::DiskFull, "disk full"},
      {EDQUOT, FileCode::DiskFull, "disk full"},
      {ENOTDIR, FileCode::NotAFolder, "not a folder"},
      {EEXIST, FileCode::AlreadyExists, "already exists"},
      {EWOULDBLOCK, FileCode::Busy, "locked by another user"},
      {EIO, FileCode::IoError, "i/o error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FileStatus status = FileStatus::fromErrno(c.error);
    EXPECT_EQ(status.code, c.code);
    EXPECT_EQ(status.error, c.error);
    EXPECT_STREQ(describe(status.code), c.text);
  }
}

TEST(FileIo, ModificationTimeIsSetAndRead) {
  quorix::testing::TempFolder folder;
  const std::string path = folder / "aged";
  ASSERT_TRUE(replaceFileAtomically(path, std::vector<std::uint8_t>{1, 2}).ok());
  ASSERT_TRUE(setModificationTime(path, 1'000'000'000).ok());
  FileInfo info;
  ASSERT_TRUE(pathInfo(path, info).ok());
  EXPECT_EQ(info.modified, 1'000'000'000);
  EXPECT_EQ(setModificationTime(folder / "missing", 5).code, FileCode::NotFound);
}

TEST(FileIo, PermissionsAreSetWhateverTheUmaskAndRead) {
  quorix::testing::TempFolder folder;
  const std::string path = folder / "shared";
  ASSERT_TRUE(replaceFileAtomically(path, std::vector<std::uint8_t>{1}, 0600).ok());
  for (mode_t permissions : {0640, 0644, 0755, 0600}) {
    ASSERT_TRUE(setPermissions(path, permissions).ok());
    FileInfo info;
    ASSERT_TRUE(pathInfo(path, info).ok());
    EXPECT_EQ(info.permissions, permissions);
  }
  ASSERT_TRUE(setPermissions(folder.path(), 0750).ok());
  FileInfo info;
  ASSERT_TRUE(pathInfo(folder.path(), info).ok());
  EXPECT_EQ(info.permissions, 0750);
  EXPECT_EQ(setPermissions(folder / "missing", 0644).code, FileCode::NotFound);
  EXPECT_TRUE(syncFolder(folder.path()).ok());
  EXPECT_EQ(syncFolder(folder / "missing").code, FileCode::NotFound);
}

TEST(FileIo, UnwrittenPagesAreNoneOnceSynced) {
  quorix::testing::TempFolder folder;
  const std::string path = folder / "written";
  File file;
  ASSERT_TRUE(openFile(path, OpenMode::CreateNew, file).ok());
  const std::vector<std::uint8_t> bytes(256 * 1024, 7);
  ASSERT_TRUE(file.writeAll(bytes.data(), bytes.size()).ok());
  std::uint64_t before = 0;
  const FileStatus status = unwrittenPages(path, before);
  if (status.error == ENOSYS) GTEST_SKIP() << "the system does not tell the unwritten pages of a file";
  ASSERT_TRUE(status.ok());
  ASSERT_TRUE(file.sync().ok());
  std::uint64_t after = 1;
  ASSERT_TRUE(unwrittenPages(path, after).ok());
  EXPECT_EQ(after, 0u);
  EXPECT_LE(after, before);
}

// A volume mounted on a folder is told from the folders around it; the
// mount is the test thread's own (private), and needs root.
TEST(FileIo, AMountPointIsToldFromOrdinaryFolders) {
  testing::TempFolder folder;
  std::filesystem::create_directories(folder / "plain/sub");
  EXPECT_FALSE(isMountPoint(folder / "plain"));
  EXPECT_FALSE(isMountPoint(folder / "missing"));
  EXPECT_TRUE(isMountPoint("/"));
  const std::string why = testing::runWithOwnFileSystem(folder / "volume", [&] {
    std::filesystem::create_directories(folder / "volume/inside");
    EXPECT_TRUE(isMountPoint(folder / "volume"));
    EXPECT_FALSE(isMountPoint(folder / "volume/inside"));
    EXPECT_FALSE(isMountPoint(folder.path()));
  });
  if (!why.empty()) GTEST_SKIP() << why;
}

}  // namespace
}  // namespace quorix::platform
