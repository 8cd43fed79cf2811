// The undelivered-note store on a small file system of its own that fills
// up: a note refused by the free margin, a body that meets a full disk
// while it is written, a record that meets it at the store's commit, and
// every write of the store file at every point where it needs more room.
// Whatever fails, the notes stored before are all there and deliverable
// with their bodies intact, no part of a body is left behind, the sender
// of a note that was not kept is told, and a note whose deliveries need no
// store still reaches the PCs that run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <tuple>

#include "Common/wire_codes.h"
#include "Platform/compound/compound.h"
#include "Platform/files/disk_space.h"
#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/own_file_system.h"
#include "Platform/testing/temp_folder.h"
#include "Server/Windows/QuorixServer/relay/kept_notes.h"
#include "Server/Windows/QuorixServer/relay/note_reader.h"
#include "Server/Windows/QuorixServer/relay/store_streams.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"
#include "Server/Windows/QuorixServer/relay/unsent_records.h"
#include "Server/Windows/QuorixServer/relay/unsent_store.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using quorix::testing::eventually;
using testing::Bytes;
using testing::DeliveredNote;
using testing::MessageSocket;
using testing::RelayEnvironment;
using testing::ServedNote;

// The address the server posts its own notes from (10.0.0.1: the test PCs
// have 10.0.0.2 and up).
const IpAddress kServerAddress = IpAddress::fromHostOrder(0x0A000001);

constexpr std::size_t kPage = 4096;

std::uint64_t freeBytes(const std::string& folder) {
  platform::FileSystemSpace space;
  EXPECT_TRUE(platform::fileSystemSpace(folder, space).ok());
  return space.available;
}

// The free margin the store keeps on the file system of folder (5 %).
std::uint64_t marginOf(const std::string& folder) {
  platform::FileSystemSpace space;
  EXPECT_TRUE(platform::fileSystemSpace(folder, space).ok());
  return space.total / 20;
}

// A file that takes the room of a file system, to leave it as full as a
// test needs; removed when it goes.
class DiskFiller {
 public:
  explicit DiskFiller(std::string path) : path_(std::move(path)) {}
  ~DiskFiller() { remove(); }

  // Grows until at most `left` bytes of the file system are free, or its
  // disk is full. False when it could not be written for another reason.
  bool fillUntilFree(std::uint64_t left) {
    if (!file_.isOpen() && !platform::openFile(path_, platform::OpenMode::WriteEmptied, file_).ok()) return false;
    const Bytes piece(64 * kPage, 0x5A);
    const std::string folder = path_.substr(0, path_.find_last_of('/'));
    // At most what 64 MiB take: more than any file system of these tests.
    for (int round = 0; round < 1024; ++round) {
      const std::uint64_t available = freeBytes(folder);
      if (available <= left) return true;
      const std::uint64_t wanted = std::max<std::uint64_t>(available - left, kPage);
      const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), wanted));
      const platform::FileStatus written = file_.writeAll(piece.data(), size);
      if (written.code == platform::FileCode::DiskFull) return true;
      if (!written.ok()) return false;
    }
    return false;
  }
  // Gives bytes of its room back.
  bool shrink(std::uint64_t bytes) {
    platform::FileInfo info;
    if (!file_.isOpen() || !file_.info(info).ok()) return false;
    return file_.truncate(info.size > bytes ? info.size - bytes : 0).ok();
  }
  void remove() {
    if (!file_.isOpen()) return;
    (void)file_.close();
    (void)platform::removeFile(path_);
  }

 private:
  std::string path_;
  platform::File file_;
};

// What a stored note is, for comparing the store before and after.
using NoteFacts = std::tuple<std::uint32_t, std::string, std::string, std::string, std::size_t>;

// The store's notes (noteId, body file, failed To and Cc, header size),
// sorted; ok false when the store cannot be read whole.
std::vector<NoteFacts> storedNoteFacts(const std::string& unsentFolder, bool& ok) {
  std::vector<NoteFacts> notes;
  for (const MessageRecord& record : testing::readStoredNotes(unsentFolder, ok)) {
    notes.emplace_back(record.noteId, bodyFileName(record.bodyPath), record.failedTo, record.failedCc,
                       record.header.size());
  }
  std::sort(notes.begin(), notes.end());
  return notes;
}

std::vector<NoteFacts> storedNoteFacts(const RelayEnvironment& env) {
  bool ok = false;
  std::vector<NoteFacts> notes = storedNoteFacts(env.unsentFolderPath(), ok);
  EXPECT_TRUE(ok) << "the store cannot be read whole";
  return notes;
}

// The entries of the store folder that are neither the store, its
// receipts, nor a body a stored note names: parts of bodies, copies of the
// store, temporary files.
std::vector<std::string> strayEntries(const RelayEnvironment& env) {
  std::vector<std::string> named = {"UnSentMsg", "UnSentAck"};
  for (const NoteFacts& note : storedNoteFacts(env)) named.push_back(std::get<1>(note));
  std::vector<std::string> stray;
  for (const std::string& name : testing::folderEntries(env.unsentFolderPath())) {
    if (std::find(named.begin(), named.end(), name) == named.end()) stray.push_back(name);
  }
  return stray;
}

// The body file of every stored note holds the bytes it was sent with.
void expectBodiesIntact(const RelayEnvironment& env, const std::function<Bytes(std::uint32_t)>& bodyOf) {
  for (const NoteFacts& note : storedNoteFacts(env)) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(platform::readWholeFile(platform::joinPath(env.unsentFolderPath(), std::get<1>(note)), 64u << 20, bytes)
                    .ok());
    EXPECT_TRUE(bytes == bodyOf(std::get<0>(note))) << "body of note " << std::get<0>(note);
  }
}

// The whole notes with this id a PC received with this body, and the notes
// whose body holds text.
std::size_t notesReceived(const MessageSocket& pc, std::uint32_t noteId, const Bytes& body) {
  std::size_t count = 0;
  for (const Bytes& bytes : pc.received()) {
    DeliveredNote note;
    count += testing::decodeDeliveredNote(bytes, note) && note.noteId == noteId && note.body == body;
  }
  return count;
}
std::size_t notesHolding(const MessageSocket& pc, const std::string& text) {
  std::size_t count = 0;
  for (const Bytes& bytes : pc.received()) {
    DeliveredNote note;
    count += testing::decodeDeliveredNote(bytes, note) &&
             std::string(note.body.begin(), note.body.end()).find(text) != std::string::npos;
  }
  return count;
}

// A free-space reading that lies: far more room than the disk has.
std::optional<DiskSpace> roomThatIsNotThere(const std::string&) { return DiskSpace{1ull << 40, 1ull << 39}; }

constexpr std::size_t kStoredBody = 1'000'000;
Bytes storedBody(std::uint32_t id) { return testing::patternBytes(kStoredBody, id); }

// The server's folder is a file system of 16 MiB that notes of 1 MB from
// pc1 to pc3 (off) fill until the store's free margin keeps the next one
// out of the store (which its sender is told). Then a note from pc1 to pc2
// (running) and pc3 meets the row's fault. Each time: the notes stored
// before are all there with their bodies intact, nothing of the faulty
// note is left in the store folder, pc1 receives the notice the server
// posts (a note of its own, relayed like any), pc2 gets the note unless
// its body could not be written, and once pc3 runs it gets every stored
// note whole and the store ends empty.
TEST(FullDisk, ANoteThatMeetsAFullDiskHarmsNoStoredNoteAndItsSenderIsTold) {
  enum class Fault {
    MarginRefuses,        // the disk holds no more than its margin free
    HalfMarginRefuses,    // the disk holds no more than half its margin free
    BodyMeetsFullDisk,    // the room looks free, but the body's write meets ENOSPC
    RecordMeetsFullDisk,  // the body is written, then the disk fills before the store's commit
  };
  struct Case {
    const char* name;
    Fault fault;
    int relayResult;          // what the relay of the note returns
    bool runningPcGetsIt;     // pc2 gets the note
    const char* noticeText;   // what pc1's notice says
    const char* errorLogged;  // in error.log; null: nothing to look for
  };
  const Case cases[] = {
      {"kept out of the store by the free margin, read for the PCs that run", Fault::MarginRefuses, 0, true,
       "could not be kept for \\b pc3\\b0 : the server's disk is full. They will not receive it",
       "AddFailedMessage:Note not stored: the disk would keep less than its free margin"},
      {"refused by half the free margin", Fault::HalfMarginRefuses, 1, false,
       "to \\b pc2;pc3\\b0  was refused by the server: the server's disk is full.",
       "Note not read: the disk would keep less than half its free margin"},
      {"body meets a full disk", Fault::BodyMeetsFullDisk, 1, false,
       "to \\b pc2;pc3\\b0  was refused by the server: the server's disk is full.",
       "Unable to write data buffer to file"},
      // error.log is on the full disk too: what it says is lost.
      {"record meets a full disk at the store's commit", Fault::RecordMeetsFullDisk, 0, true,
       "could not be kept for \\b pc3\\b0 : the server's disk is full. They will not receive it", nullptr},
  };
  for (const Case& c : cases) {
    quorix::testing::TempFolder outer;
    const std::string own = platform::joinPath(outer.path(), "quorixdb");
    // The work runs on a thread of its own, where the trace must be set.
    const std::string why = ::quorix::testing::runWithOwnFileSystem(own, [&] {
      SCOPED_TRACE(c.name);
      RelayEnvironment env;
      ServerContext& context = env.context();
      env.useServerFolder(own);
      env.relayPostedNotes(kServerAddress);
      MessageSocket& pc1 = env.addRunningPc("pc1");
      MessageSocket& pc2 = env.addRunningPc("pc2");
      env.addStoppedPc("pc3");

      // Notes until the margin keeps one out of the store.
      std::uint32_t stored = 0;
      for (std::uint32_t id = 1; id <= 40; ++id) {
        const int result = env.relay(testing::senderBytes(MESSAGE, testing::makeNote(id, "pc1", "pc3", storedBody(id))),
                                     kMessageKindNote, env.addressOf("pc1"));
        if (result != 0 || storedNoteFacts(env).size() != id) break;
        stored = id;
      }
      ASSERT_GE(stored, 10u);
      ASSERT_LT(stored, 40u);
      ASSERT_TRUE(eventually([&] { return notesHolding(pc1, "the server's disk is full") == 1; }, 10s))
          << "the notice of the note the margin kept out";
      // The notice's relay has ended: it left the store once pc1 had it.
      ASSERT_TRUE(eventually([&] { return testing::notesBeingRelayed(context) == 0; }, 10s));
      const std::vector<NoteFacts> before = storedNoteFacts(env);
      ASSERT_EQ(before.size(), stored);
      ASSERT_TRUE(strayEntries(env).empty());

      DiskFiller filler(platform::joinPath(own, "filler"));
      std::atomic<bool> armed{false};
      Bytes header;
      Bytes body = testing::patternBytes(20'000, 100);
      switch (c.fault) {
        case Fault::MarginRefuses:
          ASSERT_TRUE(filler.fillUntilFree(marginOf(own)));
          break;
        case Fault::HalfMarginRefuses:
          ASSERT_TRUE(filler.fillUntilFree(marginOf(own) / 2));
          break;
        case Fault::BodyMeetsFullDisk:
          // Room that is not there: the body's own write finds the disk full.
          context.relay.diskSpace = roomThatIsNotThere;
          body = testing::patternBytes(3'000'000, 100);
          break;
        case Fault::RecordMeetsFullDisk:
          context.relay.diskSpace = roomThatIsNotThere;
          // A record of 64 KiB needs new room in the store file; the disk
          // fills once the body is written, and has room again once pc2 got
          // the note.
          header = testing::patternBytes(64 * 1024, 101);
          context.relay.stepReached = [&](RelayStep step) {
            if (!armed) return;
            if (step == RelayStep::BodyWritten) {
              EXPECT_TRUE(filler.fillUntilFree(0));
            }
            if (step == RelayStep::Delivered) {
              filler.remove();
              armed = false;
            }
          };
          armed = true;
          break;
      }
      NoteFrame note = testing::makeNote(100, "pc1", "pc2;pc3", body);
      if (!header.empty()) note.header = header;
      const std::size_t noticesBefore = notesHolding(pc1, c.noticeText);
      EXPECT_EQ(env.relay(testing::senderBytes(MESSAGE, note), kMessageKindNote, env.addressOf("pc1")), c.relayResult);
      // The notice it posted is relayed on its own, and leaves the store once pc1 has it.
      ASSERT_TRUE(eventually([&] { return testing::notesBeingRelayed(context) == 0; }, 10s));
      armed = false;
      context.relay.stepReached = nullptr;
      context.relay.diskSpace = nullptr;

      if (c.errorLogged) {
        EXPECT_NE(env.errorLog().find(c.errorLogged), std::string::npos) << env.errorLog();
      }
      EXPECT_EQ(storedNoteFacts(env), before);
      EXPECT_EQ(strayEntries(env), std::vector<std::string>{});
      expectBodiesIntact(env, storedBody);
      EXPECT_TRUE(eventually([&] { return notesHolding(pc1, c.noticeText) == noticesBefore + 1; }, 10s))
          << "no notice saying " << c.noticeText;
      if (c.runningPcGetsIt) {
        EXPECT_TRUE(eventually([&] { return notesReceived(pc2, 100, body) == 1; }, 10s));
      } else {
        EXPECT_FALSE(pc2.waitForConnections(1, 100ms));
      }

      // pc3 comes up: every stored note reaches it whole, and the store empties.
      env.startPc("pc3");
      MessageSocket& pc3 = env.socketOf("pc3");
      EXPECT_EQ(SendUnSentMessage(context, env.addressOf("pc3")), 0u);
      for (const NoteFacts& each : before) {
        const std::uint32_t id = std::get<0>(each);
        EXPECT_TRUE(eventually([&] { return notesReceived(pc3, id, storedBody(id)) == 1; }, 10s)) << "note " << id;
      }
      EXPECT_TRUE(storedNoteFacts(env).empty());
      EXPECT_TRUE(strayEntries(env).empty());
      filler.remove();
    });
    if (!why.empty()) {
      GTEST_SKIP() << why;
    }
  }
}

std::uint64_t fileSize(const std::string& path) {
  platform::FileInfo info;
  return platform::pathInfo(path, info).ok() ? info.size : 0;
}

// Three notes whose bodies of 4 MB stall after 3.5 MB hold the room their
// whole bodies need; on the disk, what they have written is already taken,
// so only the rest of each is set aside: a note of 2 MB that fits beside
// them (and their rest, and the margin) is stored, one of 3 MB that does
// not is refused (the bodies read without room in the store are bounded
// below it), and once they give up, nothing of them is left.
TEST(FullDisk, BodiesStillArrivingHoldOnTheDiskOnlyWhatTheyHaveStillToWrite) {
  quorix::testing::TempFolder outer;
  const std::string own = platform::joinPath(outer.path(), "quorixdb");
  const std::string why = ::quorix::testing::runWithOwnFileSystem(own, [&] {
    RelayEnvironment env;
    ServerContext& context = env.context();
    env.useServerFolder(own);
    // Notes the store has no room for are not read here: the notes of
    // 3 MB cannot take room of their own beside it.
    context.relay.notesInFlightBudget = 1'000'000;
    MessageSocket& pc1 = env.addRunningPc("pc1");
    MessageSocket& pc2 = env.addRunningPc("pc2");
    env.addStoppedPc("pc3");
    constexpr std::size_t kAnnounced = 4'000'000;
    constexpr std::size_t kSent = 3'500'000;
    // Each body is in its file up to its last whole piece before the next
    // note comes.
    const std::uint64_t written = kSent / kBodyPieceSize * kBodyPieceSize;
    const auto bodiesWritten = [&] {
      std::size_t bodies = 0;
      for (const std::string& name : testing::folderEntries(env.unsentFolderPath())) {
        bodies += isBodyFileName(name) && fileSize(platform::joinPath(env.unsentFolderPath(), name)) == written;
      }
      return bodies;
    };
    std::vector<std::unique_ptr<ServedNote>> stalled;
    for (const char* sender : {"pc4", "pc5", "pc6"}) {
      env.addRunningPc(sender);
      const std::uint32_t id = static_cast<std::uint32_t>(10 + stalled.size());
      Bytes bytes =
          testing::senderBytes(MESSAGE, testing::makeNote(id, sender, "pc2", testing::patternBytes(kAnnounced, id)));
      bytes.erase(bytes.begin(), bytes.begin() + 2);
      bytes.resize(bytes.size() - 4 - (kAnnounced - kSent));
      stalled.push_back(std::make_unique<ServedNote>(context, env.addressOf(sender)));
      ASSERT_TRUE(stalled.back()->send(bytes)) << "the note from " << sender << " was refused";
      ASSERT_TRUE(eventually([&] { return bodiesWritten() == stalled.size(); }, 20s));
    }
    const std::uint64_t free = freeBytes(own);
    const std::uint64_t rest = 3 * (kAnnounced - written);
    ASSERT_GT(free, marginOf(own) + rest + 2'000'000 + 100'000) << "room for the note of 2 MB";
    ASSERT_LT(free, marginOf(own) + rest + 2'000'000 + 3'000'000) << "no room for the note of 3 MB beside it";

    const Bytes fits = testing::patternBytes(2'000'000, 1);
    EXPECT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(1, "pc1", "pc3", fits)), kMessageKindNote,
                        env.addressOf("pc1")),
              0);
    const Bytes tooLarge = testing::patternBytes(3'000'000, 2);
    EXPECT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(2, "pc1", "pc3", tooLarge)), kMessageKindNote,
                        env.addressOf("pc1")),
              1);
    std::vector<NoteFacts> stored = storedNoteFacts(env);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(std::get<0>(stored[0]), 1u);
    EXPECT_NE(env.errorLog().find("AddFailedMessage:Note not stored: the disk would keep less than its free margin"),
              std::string::npos);
    const std::vector<ReceiptNote> notices = env.receipts();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].text.find("to \\b pc3\\b0  was refused by the server: the server's disk is full."),
              std::string::npos);
    ASSERT_TRUE(pc1.waitForConnections(1, 10s)) << "the report of the note stored";

    // The stalled senders give up: their bodies and their rooms go.
    for (std::unique_ptr<ServedNote>& note : stalled) {
      note->close();
      EXPECT_TRUE(note->waitDone(20s));
    }
    EXPECT_EQ(strayEntries(env), std::vector<std::string>{});
    EXPECT_EQ(pc2.connections(), 0u);
    EXPECT_GT(freeBytes(own), marginOf(own) + 3 * kAnnounced);
  });
  if (!why.empty()) {
    GTEST_SKIP() << why;
  }
}

// A note of pc1 to pc2 and pc3 (both off), with a header of its own size.
MessageRecord recordOf(RelayEnvironment& env, std::uint32_t id, std::size_t headerSize) {
  MessageRecord record;
  record.noteId = id;
  record.version = kClientNoteVersion;
  record.receiveTime = static_cast<std::uint32_t>(env.clock().now());
  record.sender = "pc1";
  record.to = "pc2;pc3";
  record.header = testing::patternBytes(headerSize, id);
  record.bodyLength = 1000;
  record.failedTo = "pc2;pc3;";
  std::string name;
  platform::File file;
  EXPECT_TRUE(createBodyFile(env.context(), name, file).ok());
  const Bytes body = testing::patternBytes(record.bodyLength, id);
  EXPECT_TRUE(file.writeAll(body.data(), body.size()).ok());
  EXPECT_TRUE(file.close().ok());
  record.bodyPath = bodyFileOf(env.context(), name);
  return record;
}

// Each write of the store file with the disk full, then with one more
// page free at a time, so that its need for room meets the full disk at
// every point where the file grows: a new record, a record's failed lists
// changed, a forwarding pass's new store. Until it succeeds, the store
// stays as it was last committed (every note, with its body) and nothing
// is left beside it; then it holds the change.
TEST(FullDisk, AStoreWriteThatMeetsAFullDiskKeepsTheLastCommittedState) {
  enum class Write { NewRecord, ChangedRecord, ForwardingPass };
  struct Case {
    const char* name;
    Write write;
    std::size_t headerSize;  // of the stored notes' records
  };
  const Case cases[] = {
      {"a new record", Write::NewRecord, 64 * 1024},
      {"a record's failed lists changed", Write::ChangedRecord, 64 * 1024},
      {"a forwarding pass's new store", Write::ForwardingPass, 3000},
  };
  for (const Case& c : cases) {
    quorix::testing::TempFolder outer;
    const std::string own = platform::joinPath(outer.path(), "quorixdb");
    // The work runs on a thread of its own, where the trace must be set.
    const std::string why = ::quorix::testing::runWithOwnFileSystem(own, [&] {
      SCOPED_TRACE(c.name);
      RelayEnvironment env;
      ServerContext& context = env.context();
      env.useServerFolder(own);
      env.addRunningPc("pc1");
      env.addStoppedPc("pc2");
      env.addStoppedPc("pc3");
      ASSERT_TRUE(makeUnsentFolder(context).ok());
      std::vector<MessageRecord> records;
      for (std::uint32_t id = 1; id <= 6; ++id) {
        records.push_back(recordOf(env, id, c.headerSize));
        ASSERT_EQ(keepNote(context, records.back(), env.addressOf("pc1").hostOrder()), 0u);
      }
      const std::vector<NoteFacts> before = storedNoteFacts(env);
      ASSERT_EQ(before.size(), 6u);
      std::vector<NoteFacts> after = before;
      MessageRecord added = recordOf(env, 7, 64 * 1024);
      MessageRecord changed = records[2];
      changed.failedTo = "pc3;";
      std::function<bool()> write;
      switch (c.write) {
        case Write::NewRecord:
          write = [&] { return keepNote(context, added, env.addressOf("pc1").hostOrder()) == 0; };
          after.emplace_back(7, bodyFileName(added.bodyPath), "pc2;pc3;", "", 64 * 1024);
          break;
        case Write::ChangedRecord:
          write = [&] {
            return updateKeptNote(context, changed, env.addressOf("pc1").hostOrder()) == KeptUpdate::Kept;
          };
          std::get<2>(after[2]) = "pc3;";
          break;
        case Write::ForwardingPass:
          env.startPc("pc2");
          write = [&] { return SendUnSentMessage(context, env.addressOf("pc2")) == 0 && storedNoteFacts(env) != before; };
          for (NoteFacts& each : after) std::get<2>(each) = "pc3;";
          break;
      }
      std::sort(after.begin(), after.end());
      const auto bodyOf = [&](std::uint32_t id) { return testing::patternBytes(1000, id); };

      DiskFiller filler(platform::joinPath(own, "filler"));
      ASSERT_TRUE(filler.fillUntilFree(0));
      int failures = 0;
      bool written = false;
      for (int attempt = 0; attempt < 64 && !written; ++attempt) {
        written = write();
        if (written) break;
        ++failures;
        EXPECT_EQ(storedNoteFacts(env), before) << "after failure " << failures;
        std::vector<std::string> stray = strayEntries(env);
        stray.erase(std::remove(stray.begin(), stray.end(), bodyFileName(added.bodyPath)), stray.end());
        EXPECT_EQ(stray, std::vector<std::string>{});
        expectBodiesIntact(env, bodyOf);
        ASSERT_TRUE(filler.shrink(kPage));
      }
      EXPECT_TRUE(written);
      EXPECT_GE(failures, 2) << "the full disk met at one point only";
      EXPECT_EQ(storedNoteFacts(env), after);
      expectBodiesIntact(env, bodyOf);
      filler.remove();
    });
    if (!why.empty()) {
      GTEST_SKIP() << why;
    }
  }
}

}  // namespace
}  // namespace quorix::server
