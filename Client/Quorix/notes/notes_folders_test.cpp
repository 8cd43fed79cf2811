#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Client/Quorix/notes/notes_test_support.h"

namespace quorix::client {
namespace {

namespace code = notes_code;
using testing::NotesStoreTest;

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(NotesStoreTest, CreatesTheFixedFoldersOnceAndKeepsTheirNotes) {
  const std::vector<std::string> names = folders();
  EXPECT_EQ(names.size(), 4u);
  for (const char* name : {"Inbox", "Sent", "Draft", "Trash"}) EXPECT_TRUE(contains(names, name)) << name;
  const std::uint32_t id = testing::saveNote(store_, "Inbox", testing::noteWith("kept"), testing::bodyBytes(10));
  ASSERT_EQ(id, 1u);
  EXPECT_EQ(store_.CreateDefaultFolders(), code::kDone);
  std::vector<NoteRecord> headers;
  ASSERT_EQ(store_.ReadFolderHeaders("Inbox", headers, true), code::kHeadersRead);
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].subject, "kept");
}

TEST_F(NotesStoreTest, AddsRenamesAndDeletesFolders) {
  EXPECT_EQ(store_.AddFolder("Work"), code::kFolderAdded);
  EXPECT_TRUE(contains(folders(), "Work"));
  EXPECT_EQ(store_.AddFolder("WORK"), code::kFolderExists);
  EXPECT_EQ(store_.AddFolder("inbox"), code::kFolderExists);

  EXPECT_EQ(store_.RenameFolder("work", "Projects"), code::kFolderRenamed);
  EXPECT_FALSE(contains(folders(), "Work"));
  EXPECT_TRUE(contains(folders(), "Projects"));
  EXPECT_EQ(store_.RenameFolder("Projects", "projects"), code::kFolderRenamed);
  EXPECT_TRUE(contains(folders(), "projects"));
  EXPECT_EQ(store_.RenameFolder("projects", "Sent"), code::kRenameFolderFailed);
  EXPECT_EQ(store_.RenameFolder("projects", "SENT"), code::kRenameFolderFailed);
  EXPECT_EQ(store_.RenameFolder("Missing", "Other"), code::kNoSuchFolder);

  EXPECT_EQ(store_.DeleteFolder("PROJECTS"), code::kFolderDeleted);
  EXPECT_FALSE(std::filesystem::exists(notesPath("projects")));
  EXPECT_EQ(store_.DeleteFolder("projects"), code::kNoSuchFolder);
  EXPECT_EQ(folders().size(), 4u);
}

TEST_F(NotesStoreTest, RenamedFolderKeepsItsNotes) {
  ASSERT_EQ(store_.AddFolder("Work"), code::kFolderAdded);
  const auto body = testing::bodyBytes(3000);
  const std::uint32_t id = testing::saveNote(store_, "Work", testing::noteWith("moving house"), body);
  ASSERT_EQ(store_.RenameFolder("Work", "Home"), code::kFolderRenamed);
  NoteRecord record;
  std::vector<std::uint8_t> read;
  ASSERT_EQ(testing::readNote(store_, "home", id, record, read), code::kNoteOpened);
  EXPECT_EQ(record.subject, "moving house");
  EXPECT_EQ(record.folder, "Home");
  EXPECT_EQ(read, body);
}

struct BadNameCase {
  const char* label;
  std::string name;
};

class UnsafeFolderNames : public NotesStoreTest, public ::testing::WithParamInterface<BadNameCase> {};

TEST_P(UnsafeFolderNames, AreRefusedByEveryOperation) {
  const std::string& name = GetParam().name;
  std::vector<std::uint32_t> ids{1};
  std::vector<NoteRecord> headers;
  compound::Storage storage;
  compound::Stream body;
  NoteRecord record;
  EXPECT_EQ(store_.AddFolder(name), code::kAddFolderFailed);
  EXPECT_EQ(store_.RenameFolder("Draft", name), code::kRenameFolderFailed);
  EXPECT_EQ(store_.RenameFolder(name, "Other"), code::kRenameFolderFailed);
  EXPECT_EQ(store_.DeleteFolder(name), code::kDeleteFolderFailed);
  EXPECT_EQ(store_.OpenFolder(name, storage), code::kOpenFailed);
  EXPECT_EQ(store_.OpenNote(name, 1, record, storage, body), code::kOpenFailed);
  EXPECT_EQ(store_.ReadFolderHeaders(name, headers, true), code::kReadHeadersFailed);
  EXPECT_EQ(store_.CopyNotes(name, ids, "Draft", true, true), code::kCopyNotesFailed);
  EXPECT_EQ(store_.CopyNotes("Draft", ids, name, true, true), code::kCopyNotesFailed);
  EXPECT_EQ(store_.DeleteNotes(name, ids, true), code::kDeleteNotesFailed);
  EXPECT_FALSE(storage);
  // Nothing was made outside the notes folder, and the fixed folders are all still there.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/evil"));
  EXPECT_EQ(folders().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Names, UnsafeFolderNames,
                         ::testing::Values(BadNameCase{"Empty", ""}, BadNameCase{"ParentDir", "../evil"},
                                           BadNameCase{"DotDot", ".."}, BadNameCase{"Slash", "sub/evil"},
                                           BadNameCase{"Backslash", "..\\evil"},
                                           BadNameCase{"Nul", std::string("ev\0il", 5)},
                                           BadNameCase{"CompoundTemp", "Inbox.~qx1"}),
                         [](const ::testing::TestParamInfo<BadNameCase>& info) { return info.param.label; });

TEST_F(NotesStoreTest, ListSkipsFilesThatAreNotFolders) {
  testing::writeFile(notesPath("Inbox.~qx1a2b"), testing::fileBytes(notesPath("Inbox")));
  testing::writeFile(notesPath("readme"), {'h', 'i'});
  std::filesystem::create_directory(notesPath("Sub"));
  EXPECT_EQ(folders().size(), 4u);
}

TEST(NotesStoreFolders, MissingNotesDirectoryListsNothing) {
  quorix::testing::TempFolder dir("qx_notes");
  CNotesStore store;
  store.SetBasePath(dir.path());
  std::vector<std::string> names;
  EXPECT_EQ(store.ListFolders(names), code::kFoldersListed);
  EXPECT_TRUE(names.empty());
  compound::Storage storage;
  EXPECT_EQ(store.OpenFolder("Inbox", storage), code::kNoSuchFolder);
}

// A folder file that is not a sound compound file.
class DamagedFolder : public NotesStoreTest {
 protected:
  void SetUp() override {
    NotesStoreTest::SetUp();
    damaged_ = testing::bodyBytes(1536, 3);
    testing::writeFile(notesPath("Broken"), damaged_);
  }
  void expectUntouched() { EXPECT_EQ(testing::fileBytes(notesPath("Broken")), damaged_); }
  std::vector<std::uint8_t> damaged_;
};

TEST_F(DamagedFolder, IsReportedAndLeftUntouched) {
  std::vector<std::uint32_t> ids{1};
  std::vector<NoteRecord> headers;
  compound::Storage storage;
  EXPECT_FALSE(contains(folders(), "Broken"));
  EXPECT_EQ(store_.AddFolder("broken"), code::kFolderExists);
  EXPECT_EQ(store_.OpenFolder("Broken", storage), code::kOpenFailed);
  EXPECT_EQ(store_.ReadFolderHeaders("Broken", headers, true), code::kReadHeadersFailed);
  EXPECT_EQ(store_.CopyNotes("Draft", ids, "Broken", true, true), code::kCopyNotesFailed);
  EXPECT_EQ(store_.DeleteNotes("Broken", ids, true), code::kDeleteNotesFailed);
  EXPECT_EQ(store_.RenameFolder("Broken", "Fixed"), code::kRenameFolderFailed);
  EXPECT_EQ(store_.DeleteFolder("Broken"), code::kDeleteFolderFailed);
  expectUntouched();
}

TEST_F(DamagedFolder, DamagedFixedFolderIsNotReplacedByAnEmptyOne) {
  ASSERT_TRUE(std::filesystem::remove(notesPath("Inbox")));
  std::filesystem::rename(notesPath("Broken"), notesPath("Inbox"));
  EXPECT_EQ(store_.CreateDefaultFolders(), code::kDefaultFolderFailed);
  EXPECT_EQ(testing::fileBytes(notesPath("Inbox")), damaged_);
}

}  // namespace
}  // namespace quorix::client
