#include <gtest/gtest.h>

#include <filesystem>

#include "Client/Quorix/notes/notes_test_support.h"

namespace quorix::client {
namespace {

namespace code = notes_code;
using testing::NotesStoreTest;

class PostDataMigration : public NotesStoreTest {
 protected:
  std::string postData() const { return dir_.path() + "/PostData"; }
  std::string backup() const { return dir_.path() + "/NotesBackup/PostData"; }

  // Writes an old single notes file: one note per entry of flags, ids 1, 2, ...
  void writePostData(const std::vector<std::uint32_t>& flags) {
    compound::Storage storage;
    ASSERT_EQ(compound::createFile(postData(), compound::CreateMode::replace, storage), compound::Result::ok);
    std::uint16_t id = 0;
    for (const std::uint32_t noteFlags : flags) {
      NoteRecord record = testing::noteWith("old " + std::to_string(++id), noteFlags);
      record.noteId = id;
      std::u16string header;
      std::u16string body;
      MakeElementName(id, header);
      MakeBodyElementName(id, body);
      compound::Stream stream;
      ASSERT_EQ(storage.createStream(header, compound::CreateMode::replace, stream), compound::Result::ok);
      ASSERT_EQ(WriteNoteRecord(&record, &stream), 1);
      stream.release();
      ASSERT_EQ(storage.createStream(body, compound::CreateMode::replace, stream), compound::Result::ok);
      const auto bytes = testing::bodyBytes(100u * id, static_cast<std::uint8_t>(id));
      std::size_t written = 0;
      ASSERT_EQ(stream.write(bytes.data(), bytes.size(), written), compound::Result::ok);
      stream.release();
    }
    ASSERT_EQ(storage.commit(), compound::Result::ok);
    ASSERT_EQ(storage.release(), compound::Result::ok);
  }

  std::vector<std::string> subjects(const std::string& folder) {
    std::vector<NoteRecord> headers;
    EXPECT_EQ(store_.ReadFolderHeaders(folder, headers, true), code::kHeadersRead);
    std::vector<std::string> result;
    for (const NoteRecord& header : headers) result.push_back(header.subject);
    return result;
  }
};

TEST_F(PostDataMigration, NoPostDataIsDoneAndMakesNoBackup) {
  EXPECT_EQ(store_.MigratePostData(), code::kMigrated);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/NotesBackup"));
  EXPECT_EQ(store_.BackupPostData(), code::kBackupFailed);
}

TEST_F(PostDataMigration, BacksUpThenSortsNotesIntoTheirFolders) {
  writePostData({kNoteFlagsReceivedNote, kNoteFlagsSentNote, 0, kNoteFlagReceived | kNoteFlagSent});
  EXPECT_EQ(store_.MigratePostData(), code::kMigrated);

  EXPECT_EQ(subjects("Inbox"), (std::vector<std::string>{"old 1", "old 4"}));
  EXPECT_EQ(subjects("Sent"), std::vector<std::string>{"old 2"});
  EXPECT_EQ(subjects("Draft"), std::vector<std::string>{"old 3"});
  NoteRecord record;
  std::vector<std::uint8_t> body;
  ASSERT_EQ(testing::readNote(store_, "Inbox", 2, record, body), code::kNoteOpened);
  EXPECT_EQ(body, testing::bodyBytes(400, 4));
  EXPECT_FALSE(std::filesystem::exists(postData()));

  // The backup holds every note of the old file as it was.
  std::vector<NoteRecord> saved;
  ASSERT_EQ(store_.ReadFolderHeaders(backup(), saved, false), code::kHeadersRead);
  EXPECT_EQ(saved.size(), 4u);
  EXPECT_NE(testing::fileBytes(backup()).size(), 0u);
}

TEST_F(PostDataMigration, ExistingBackupIsKeptAndPostDataStaysEmpty) {
  writePostData({kNoteFlagsSentNote});
  std::filesystem::create_directory(dir_.path() + "/NotesBackup");
  const std::vector<std::uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  testing::writeFile(backup(), earlier);

  EXPECT_EQ(store_.MigratePostData(), code::kMigrated);
  EXPECT_EQ(testing::fileBytes(backup()), earlier);
  EXPECT_EQ(subjects("Sent"), std::vector<std::string>{"old 1"});
  std::vector<NoteRecord> left;
  ASSERT_EQ(store_.ReadFolderHeaders(postData(), left, false), code::kHeadersRead);
  EXPECT_TRUE(left.empty());

  // A second start finds PostData empty and moves nothing.
  EXPECT_EQ(store_.MigratePostData(), code::kMigrated);
  EXPECT_TRUE(std::filesystem::exists(postData()));
  EXPECT_EQ(subjects("Sent").size(), 1u);
}

TEST_F(PostDataMigration, MissingTargetFolderStopsTheMoveAndKeepsPostData) {
  writePostData({kNoteFlagsReceivedNote, 0});
  ASSERT_TRUE(std::filesystem::remove(notesPath("Draft")));
  EXPECT_EQ(store_.MigratePostData(), code::kCopyNotesFailed);
  EXPECT_TRUE(std::filesystem::exists(postData()));
  EXPECT_TRUE(std::filesystem::exists(backup()));
  std::vector<NoteRecord> left;
  ASSERT_EQ(store_.ReadFolderHeaders(postData(), left, false), code::kHeadersRead);
  EXPECT_EQ(left.size(), 1u);
}

TEST_F(PostDataMigration, NothingMovesWithoutABackup) {
  writePostData({kNoteFlagsReceivedNote});
  const auto before = testing::fileBytes(postData());
  testing::writeFile(dir_.path() + "/NotesBackup", {'x'});  // a file where the backup folder belongs
  EXPECT_EQ(store_.BackupPostData(), code::kBackupFailed);
  EXPECT_EQ(store_.MigratePostData(), code::kCopyNotesFailed);
  EXPECT_EQ(testing::fileBytes(postData()), before);
  EXPECT_TRUE(subjects("Inbox").empty());
}

TEST_F(PostDataMigration, FixedFolderStoredInOtherCaseStillReceivesNotes) {
  writePostData({kNoteFlagsSentNote});
  std::filesystem::rename(notesPath("Sent"), notesPath("sent"));
  EXPECT_EQ(store_.MigratePostData(), code::kMigrated);
  EXPECT_EQ(subjects("Sent"), std::vector<std::string>{"old 1"});
}

TEST_F(PostDataMigration, DamagedPostDataIsLeftAsItIs) {
  const auto junk = testing::bodyBytes(2048, 9);
  testing::writeFile(postData(), junk);
  EXPECT_EQ(store_.MigratePostData(), code::kReadHeadersFailed);
  EXPECT_EQ(testing::fileBytes(postData()), junk);
  EXPECT_FALSE(std::filesystem::exists(backup()));
}

}  // namespace
}  // namespace quorix::client
