#include "Client/Quorix/notes/notes_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "Client/Quorix/notes/notes_test_support.h"
#include "Platform/compound/fault_block_file.h"
#include "Platform/files/file_io.h"

namespace quorix::client {
namespace {

namespace code = notes_code;
using testing::NotesStoreTest;

std::vector<std::uint16_t> idsOf(const std::vector<NoteRecord>& headers) {
  std::vector<std::uint16_t> ids;
  for (const NoteRecord& header : headers) ids.push_back(header.noteId);
  return ids;
}

struct BodyCase {
  const char* label;
  std::size_t size;
};

class NoteBodies : public NotesStoreTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(NoteBodies, RoundTripThroughSaveCopyAndMove) {
  const auto body = testing::bodyBytes(GetParam().size);
  const std::uint32_t id = testing::saveNote(store_, "Draft", testing::noteWith("body"), body);
  ASSERT_EQ(id, 1u);
  NoteRecord record;
  std::vector<std::uint8_t> read;
  ASSERT_EQ(testing::readNote(store_, "Draft", id, record, read), code::kNoteOpened);
  EXPECT_EQ(read, body);

  std::vector<std::uint32_t> ids{id};
  ASSERT_EQ(store_.CopyNotes("Draft", ids, "Sent", true, true), code::kNotesCopied);
  ASSERT_EQ(testing::readNote(store_, "Sent", ids[0], record, read), code::kNoteOpened);
  EXPECT_EQ(read, body);
  ASSERT_EQ(store_.CopyNotes("Sent", ids, "Inbox", true, false), code::kNotesCopied);
  ASSERT_EQ(testing::readNote(store_, "Inbox", ids[0], record, read), code::kNoteOpened);
  EXPECT_EQ(read, body);
}

INSTANTIATE_TEST_SUITE_P(Sizes, NoteBodies,
                         ::testing::Values(BodyCase{"Empty", 0}, BodyCase{"SixtyFourKiB", 64 * 1024},
                                           BodyCase{"TwoHundredKB", 200'000}),
                         [](const ::testing::TestParamInfo<BodyCase>& info) { return info.param.label; });

TEST_F(NotesStoreTest, NewNotesTakeTheHighestIdPlusOne) {
  for (int i = 0; i < 3; ++i) testing::saveNote(store_, "Draft", testing::noteWith("n"), testing::bodyBytes(5));
  std::vector<NoteRecord> headers;
  ASSERT_EQ(store_.ReadFolderHeaders("Draft", headers, true), code::kHeadersRead);
  EXPECT_EQ(idsOf(headers), (std::vector<std::uint16_t>{1, 2, 3}));
  EXPECT_EQ(headers[0].folder, "Draft");
  EXPECT_EQ(store_.FreeHeaderList(headers), code::kDone);
  EXPECT_TRUE(headers.empty());

  // Deleting note 2 frees no id below the highest; deleting 3 lets 3 come back.
  std::vector<std::uint32_t> ids{2};
  ASSERT_EQ(store_.DeleteNotes("Draft", ids, true), code::kNotesDeleted);
  EXPECT_EQ(testing::saveNote(store_, "Draft", testing::noteWith("n"), {}), 4u);
}

TEST_F(NotesStoreTest, MoveKeepsEverythingButTheId) {
  NoteRecord original = testing::noteWith("quarterly figures", kNoteFlagsSentNote);
  original.cc = "pc-two;pc-three";
  original.failedTo = "pc-four";
  original.priority = kNotePriorityHigh;
  testing::saveNote(store_, "Sent", testing::noteWith("first"), {});
  const std::uint32_t id = testing::saveNote(store_, "Draft", original, testing::bodyBytes(100));
  std::vector<std::uint32_t> ids{id};
  ASSERT_EQ(store_.CopyNotes("draft", ids, "SENT", true, false), code::kNotesCopied);
  EXPECT_EQ(ids[0], 2u);

  NoteRecord moved;
  std::vector<std::uint8_t> body;
  ASSERT_EQ(testing::readNote(store_, "Sent", 2, moved, body), code::kNoteOpened);
  EXPECT_EQ(moved.noteId, 2);
  EXPECT_EQ(moved.subject, original.subject);
  EXPECT_EQ(moved.created, original.created);
  EXPECT_EQ(moved.flags, original.flags);
  EXPECT_EQ(moved.cc, original.cc);
  EXPECT_EQ(moved.failedTo, original.failedTo);
  EXPECT_EQ(moved.priority, original.priority);
  EXPECT_EQ(testing::readNote(store_, "Draft", id, moved, body), code::kOpenFailed);
}

TEST_F(NotesStoreTest, DeleteOutsideTrashMovesIntoTrash) {
  testing::saveNote(store_, "Trash", testing::noteWith("old"), {});
  for (int i = 0; i < 4; ++i) testing::saveNote(store_, "Draft", testing::noteWith("d"), {});
  std::vector<std::uint32_t> ids{4};
  ASSERT_EQ(store_.DeleteNotes("Draft", ids, true), code::kNotesDeleted);
  EXPECT_EQ(ids, std::vector<std::uint32_t>{2});
  std::vector<NoteRecord> headers;
  ASSERT_EQ(store_.ReadFolderHeaders("Trash", headers, true), code::kHeadersRead);
  EXPECT_EQ(idsOf(headers), (std::vector<std::uint16_t>{1, 2}));
  ASSERT_EQ(store_.ReadFolderHeaders("Draft", headers, true), code::kHeadersRead);
  EXPECT_EQ(idsOf(headers), (std::vector<std::uint16_t>{1, 2, 3}));
  std::vector<std::uint32_t> none;
  EXPECT_EQ(store_.DeleteNotes("Missing", none, true), code::kNotesDeleted);
}

TEST_F(NotesStoreTest, DeleteInTrashDestroysAndSkipsIdZero) {
  for (int i = 0; i < 3; ++i) testing::saveNote(store_, "Trash", testing::noteWith("t"), testing::bodyBytes(9));
  std::vector<std::uint32_t> ids{3, 0};
  ASSERT_EQ(store_.DeleteNotes("TRASH", ids, true), code::kNotesDeleted);
  std::vector<NoteRecord> headers;
  ASSERT_EQ(store_.ReadFolderHeaders("Trash", headers, true), code::kHeadersRead);
  EXPECT_EQ(idsOf(headers), (std::vector<std::uint16_t>{1, 2}));
  compound::Storage storage;
  ASSERT_EQ(store_.OpenFolder("Trash", storage), code::kFoldersListed);
  std::vector<compound::ElementInfo> elements;
  ASSERT_EQ(storage.enumerate(elements), compound::Result::ok);
  EXPECT_EQ(elements.size(), 4u);  // two headers, two bodies: the body of 3 went too
  storage.release();
  ids = {7};
  EXPECT_EQ(store_.DeleteNotes("Trash", ids, true), code::kDeleteNotesFailed);
}

TEST_F(NotesStoreTest, MissingFoldersAndNotesAreReported) {
  std::vector<std::uint32_t> ids{1};
  std::vector<NoteRecord> headers;
  NoteRecord record;
  std::vector<std::uint8_t> body;
  EXPECT_EQ(store_.CopyNotes("Nowhere", ids, "Inbox", true, true), code::kNoSuchFolder);
  EXPECT_EQ(store_.CopyNotes("Inbox", ids, "Nowhere", true, true), code::kNoSuchFolder);
  EXPECT_EQ(store_.CopyNotes("Inbox", ids, "Sent", true, true), code::kCopyNotesFailed);
  EXPECT_EQ(store_.ReadFolderHeaders("Nowhere", headers, true), code::kNoSuchFolder);
  EXPECT_EQ(testing::readNote(store_, "Nowhere", 1, record, body), code::kNoSuchFolder);
  EXPECT_EQ(testing::readNote(store_, "Inbox", 1, record, body), code::kOpenFailed);
  ASSERT_TRUE(std::filesystem::remove(notesPath("Trash")));
  testing::saveNote(store_, "Draft", testing::noteWith("d"), {});
  EXPECT_EQ(store_.DeleteNotes("Draft", ids, true), code::kNoSuchFolder);
}

TEST_F(NotesStoreTest, CopyIntoTheSameFolderFailsWithoutChange) {
  testing::saveNote(store_, "Draft", testing::noteWith("d"), testing::bodyBytes(20));
  std::vector<std::uint32_t> ids{1};
  EXPECT_EQ(store_.CopyNotes("Draft", ids, "draft", true, false), code::kCopyNotesFailed);
  std::vector<NoteRecord> headers;
  ASSERT_EQ(store_.ReadFolderHeaders("Draft", headers, true), code::kHeadersRead);
  EXPECT_EQ(headers.size(), 1u);
}

// Adds a raw stream to a folder, as an older or foreign writer might have.
void addStream(CNotesStore& store, const std::string& folder, const std::u16string& name,
               const std::vector<std::uint8_t>& bytes) {
  compound::Storage storage;
  ASSERT_EQ(store.OpenFolder(folder, storage), code::kFoldersListed);
  compound::Stream stream;
  ASSERT_EQ(storage.createStream(name, compound::CreateMode::replace, stream), compound::Result::ok);
  std::size_t written = 0;
  ASSERT_EQ(stream.write(bytes.data(), bytes.size(), written), compound::Result::ok);
  stream.release();
  ASSERT_EQ(storage.commit(), compound::Result::ok);
}

TEST_F(NotesStoreTest, ForeignStreamStopsTheListingButNotOpenNote) {
  const std::uint32_t id = testing::saveNote(store_, "Inbox", testing::noteWith("r"), testing::bodyBytes(50));
  addStream(store_, "Inbox", u"Contents", {1, 2, 3});
  std::vector<NoteRecord> headers;
  EXPECT_EQ(store_.ReadFolderHeaders("Inbox", headers, true), code::kReadHeadersFailed);
  EXPECT_TRUE(headers.empty());
  NoteRecord record;
  std::vector<std::uint8_t> body;
  EXPECT_EQ(testing::readNote(store_, "Inbox", id, record, body), code::kNoteOpened);
}

TEST_F(NotesStoreTest, UnreadableHeadersAreSkipped) {
  testing::saveNote(store_, "Inbox", testing::noteWith("good"), {});
  std::u16string name;
  MakeElementName(2, name);
  addStream(store_, "Inbox", name, {2, 0, 5});  // cut short inside the sender
  std::vector<NoteRecord> headers;
  ASSERT_EQ(store_.ReadFolderHeaders("Inbox", headers, true), code::kHeadersRead);
  EXPECT_EQ(idsOf(headers), std::vector<std::uint16_t>{1});
}

TEST_F(NotesStoreTest, FolderAtTheLastNoteIdTakesNoMoreNotes) {
  std::u16string header;
  MakeElementName(0xFFFF, header);
  NoteRecord last = testing::noteWith("last");
  last.noteId = 0xFFFF;
  std::vector<std::uint8_t> packed;
  ASSERT_EQ(PackNoteHeader(last, packed), 1);
  addStream(store_, "Trash", header, packed);
  const std::uint32_t id = testing::saveNote(store_, "Draft", testing::noteWith("d"), {});
  std::vector<std::uint32_t> ids{id};
  EXPECT_EQ(store_.DeleteNotes("Draft", ids, true), code::kDeleteNotesFailed);
  std::vector<NoteRecord> headers;
  ASSERT_EQ(store_.ReadFolderHeaders("Draft", headers, true), code::kHeadersRead);
  EXPECT_EQ(headers.size(), 1u);  // still where it was, not stored under a wrapped id
}

TEST_F(NotesStoreTest, FailedCopyLeavesNoHalfNoteAndKeepsTheSource) {
  std::u16string header;
  MakeElementName(1, header);
  std::vector<std::uint8_t> packed;
  NoteRecord record = testing::noteWith("no body");
  record.noteId = 1;
  ASSERT_EQ(PackNoteHeader(record, packed), 1);
  addStream(store_, "Draft", header, packed);  // a header without its body
  std::vector<std::uint32_t> ids{1};
  EXPECT_EQ(store_.CopyNotes("Draft", ids, "Sent", true, false), code::kCopyNotesFailed);
  EXPECT_EQ(ids[0], 1u);
  std::vector<NoteRecord> headers;
  ASSERT_EQ(store_.ReadFolderHeaders("Sent", headers, true), code::kHeadersRead);
  EXPECT_TRUE(headers.empty());
  ASSERT_EQ(store_.ReadFolderHeaders("Draft", headers, true), code::kHeadersRead);
  EXPECT_EQ(headers.size(), 1u);
}

// Forwards to a fault file that the test keeps after the store let go of it.
class SharedFaultFile final : public compound::BlockFile {
 public:
  explicit SharedFaultFile(std::shared_ptr<compound::FaultBlockFile> file) : file_(std::move(file)) {}
  compound::IoStatus readAt(std::uint64_t o, void* b, std::size_t n) override { return file_->readAt(o, b, n); }
  compound::IoStatus writeAt(std::uint64_t o, const void* d, std::size_t n) override { return file_->writeAt(o, d, n); }
  compound::IoStatus sync() override { return file_->sync(); }
  compound::IoStatus size(std::uint64_t& out) override { return file_->size(out); }
  compound::IoStatus truncate(std::uint64_t n) override { return file_->truncate(n); }

 private:
  std::shared_ptr<compound::FaultBlockFile> file_;
};

// Whatever moment power is lost while a note is moved into Sent, Sent then
// holds either no copy or a whole one (header and body), and the note is
// still whole in Draft or in Sent.
TEST_F(NotesStoreTest, MoveInterruptedAtAnySyncLeavesNoHalfNote) {
  const auto body = testing::bodyBytes(3000);
  bool finished = false;
  for (std::uint64_t crashAt = 1; crashAt <= 20 && !finished; ++crashAt) {
    SCOPED_TRACE("power lost at sync " + std::to_string(crashAt));
    quorix::testing::TempFolder dir{"qx_notes_crash"};
    CNotesStore store;
    store.SetBasePath(dir.path());
    ASSERT_EQ(store.CreateDefaultFolders(), code::kDone);
    const std::uint32_t id = testing::saveNote(store, "Draft", testing::noteWith("moving"), body);
    ASSERT_NE(id, 0u);
    const std::string sentPath = dir.path() + "/Notes/Sent";
    compound::FaultPlan plan;
    plan.crashAtSync = crashAt;
    plan.crashMode = compound::CrashMode::torn;
    auto fault = std::make_shared<compound::FaultBlockFile>(testing::fileBytes(sentPath), plan);
    store.setFolderFileOpenerForTesting([&](const std::string& path, compound::Storage& out) {
      compound::FileOptions transacted;
      transacted.transacted = true;
      if (path == sentPath) {
        return compound::openOn(std::make_unique<SharedFaultFile>(fault), compound::Access::readWrite, out,
                                transacted);
      }
      return compound::openFile(path, compound::Access::readWrite, out, transacted);
    });
    std::vector<std::uint32_t> ids{id};
    const int moved = store.CopyNotes("Draft", ids, "Sent", true, false);
    finished = !fault->crashed();
    if (finished) {
      EXPECT_EQ(moved, code::kNotesCopied);
      continue;
    }
    EXPECT_EQ(moved, code::kCopyNotesFailed);
    // What the disk holds of Sent after the power cut.
    testing::writeFile(sentPath, fault->durableImage());
    store.setFolderFileOpenerForTesting(nullptr);
    std::vector<NoteRecord> sent;
    ASSERT_EQ(store.ReadFolderHeaders("Sent", sent, true), code::kHeadersRead);
    std::vector<NoteRecord> draft;
    ASSERT_EQ(store.ReadFolderHeaders("Draft", draft, true), code::kHeadersRead);
    for (const NoteRecord& header : sent) {
      NoteRecord record;
      std::vector<std::uint8_t> stored;
      ASSERT_EQ(testing::readNote(store, "Sent", header.noteId, record, stored), code::kNoteOpened);
      EXPECT_EQ(stored, body);
    }
    EXPECT_LE(sent.size(), 1u);
    EXPECT_EQ(draft.size(), 1u);  // the source goes only after the copy is committed
  }
  EXPECT_TRUE(finished) << "the move never got past its syncs";
}

// A folder file that another client process wrote, or that was replaced
// by another file, is read again: the listing shows what the file holds now
// and a new note never takes the id of a note filed elsewhere meanwhile.
TEST_F(NotesStoreTest, FolderChangedByAnotherProcessOrReplacedIsReadAgain) {
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(testing::saveNote(store_, "Inbox", testing::noteWith("here"), testing::bodyBytes(40)), 0u);
  }
  std::vector<NoteRecord> headers;
  ASSERT_EQ(store_.ReadFolderHeaders("Inbox", headers, true), code::kHeadersRead);
  ASSERT_EQ(headers.size(), 2u);

  const pid_t child = fork();
  if (child == 0) {
    CNotesStore other;
    other.SetBasePath(dir_.path());
    _exit(testing::saveNote(other, "Inbox", testing::noteWith("there"), testing::bodyBytes(60)) == 3 ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(store_.ReadFolderHeaders("Inbox", headers, true), code::kHeadersRead);
  EXPECT_EQ(idsOf(headers), (std::vector<std::uint16_t>{1, 2, 3}));
  EXPECT_EQ(testing::saveNote(store_, "Inbox", testing::noteWith("here again"), testing::bodyBytes(40)), 4u);

  // Draft's file, with five notes, renamed over the Inbox's.
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(testing::saveNote(store_, "Draft", testing::noteWith("draft"), testing::bodyBytes(30)), 0u);
  }
  ASSERT_TRUE(platform::renameFile(notesPath("Draft"), notesPath("Inbox")).ok());
  ASSERT_EQ(store_.ReadFolderHeaders("Inbox", headers, true), code::kHeadersRead);
  ASSERT_EQ(headers.size(), 5u);
  EXPECT_EQ(headers[0].subject, "draft");
  EXPECT_EQ(testing::saveNote(store_, "Inbox", testing::noteWith("after"), testing::bodyBytes(40)), 6u);
  NoteRecord record;
  std::vector<std::uint8_t> body;
  ASSERT_EQ(testing::readNote(store_, "Inbox", 6, record, body), code::kNoteOpened);
  EXPECT_EQ(record.subject, "after");
}

TEST_F(NotesStoreTest, TwoThreadsShareTheStore) {
  constexpr int kNotesPerThread = 25;
  int filed = 0;
  int moved = 0;
  // One thread files received notes into the Inbox, the other moves them on
  // to Trash and lists folders, as the UI does meanwhile.
  std::thread receiver([&] {
    for (int i = 0; i < kNotesPerThread; ++i) {
      if (testing::saveNote(store_, "Inbox", testing::noteWith("r", kNoteFlagsReceivedNote), testing::bodyBytes(700))) {
        ++filed;
      }
    }
  });
  std::thread browser([&] {
    for (int round = 0; round < 200 && moved < kNotesPerThread; ++round) {
      std::vector<NoteRecord> headers;
      if (store_.ReadFolderHeaders("Inbox", headers, true) != code::kHeadersRead) continue;
      std::vector<std::uint32_t> ids;
      for (const NoteRecord& header : headers) ids.push_back(header.noteId);
      if (store_.DeleteNotes("Inbox", ids, true) == code::kNotesDeleted) moved += static_cast<int>(ids.size());
      std::vector<std::string> names;
      store_.ListFolders(names);
      if (names.size() != 4u) break;
      if (ids.empty()) std::this_thread::yield();
    }
  });
  receiver.join();
  browser.join();
  EXPECT_EQ(filed, kNotesPerThread);
  std::vector<NoteRecord> inbox;
  std::vector<NoteRecord> trash;
  ASSERT_EQ(store_.ReadFolderHeaders("Inbox", inbox, true), code::kHeadersRead);
  ASSERT_EQ(store_.ReadFolderHeaders("Trash", trash, true), code::kHeadersRead);
  EXPECT_EQ(static_cast<int>(trash.size()), moved);
  EXPECT_EQ(inbox.size() + trash.size(), static_cast<std::size_t>(kNotesPerThread));
}

}  // namespace
}  // namespace quorix::client
