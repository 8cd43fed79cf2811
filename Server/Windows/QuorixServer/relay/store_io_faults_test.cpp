// The undelivered-note store and the body files under I/O errors: a failure
// at each write and each sync of the store file while a note is relayed (a
// fault-injecting file under the store), and at each call that puts a body
// in its file. Whatever fails, every record the store holds afterwards,
// after a restart as after a power cut, names a body that is there, and the
// note's sender learns what was kept: a notice names the PCs that will not
// get the note, and why, exactly when the store does not hold it for them.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <set>

#include "Common/wire_codes.h"
#include "Platform/compound/compound.h"
#include "Platform/compound/fault_block_file.h"
#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"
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

// Forwards to a fault file that the test keeps after the store let go of it.
class StoreFaultFile final : public compound::BlockFile {
 public:
  explicit StoreFaultFile(std::shared_ptr<compound::FaultBlockFile> file) : file_(std::move(file)) {}
  compound::IoStatus readAt(std::uint64_t o, void* b, std::size_t n) override { return file_->readAt(o, b, n); }
  compound::IoStatus writeAt(std::uint64_t o, const void* d, std::size_t n) override { return file_->writeAt(o, d, n); }
  compound::IoStatus sync() override { return file_->sync(); }
  compound::IoStatus size(std::uint64_t& out) override { return file_->size(out); }
  compound::IoStatus truncate(std::uint64_t n) override { return file_->truncate(n); }

 private:
  std::shared_ptr<compound::FaultBlockFile> file_;
};

// The ids of the notes a store folder holds, and of those whose body file
// is missing; ok false when the store cannot be read whole.
struct StoreHolds {
  std::set<std::uint32_t> notes;
  std::set<std::uint32_t> withoutBody;
  bool ok = false;
};
StoreHolds storeStateOf(const std::string& unsentFolder) {
  StoreHolds state;
  for (const MessageRecord& record : testing::readStoredNotes(unsentFolder, state.ok)) {
    state.notes.insert(record.noteId);
    if (platform::pathKind(platform::joinPath(unsentFolder, bodyFileName(record.bodyPath))) !=
        platform::PathKind::File) {
      state.withoutBody.insert(record.noteId);
    }
  }
  return state;
}

std::size_t wholeNotesReceived(const MessageSocket& pc, std::uint32_t noteId, const Bytes& body) {
  std::size_t count = 0;
  for (const Bytes& bytes : pc.received()) {
    DeliveredNote note;
    count += testing::decodeDeliveredNote(bytes, note) && note.noteId == noteId && note.body == body;
  }
  return count;
}

bool reportArrived(const MessageSocket& pc, std::uint32_t noteId) {
  for (const Bytes& bytes : pc.received()) {
    DeliveryReport report;
    if (testing::decodeAck(bytes, report) && report.noteId == noteId) return true;
  }
  return false;
}

// A note from pc1 to pc2 (running) and pc3 (off) while a store file call
// fails: each write in turn, or each sync, with the row's error, or the
// disk is lost at a sync, until the relay makes fewer calls than that. pc2
// gets the note whatever fails. The store file then holds what the fault
// file holds (a restart), or what it made durable (a power cut): either way
// every record names its body, the note stored before is there, and the
// sender was told the note will not reach pc3 exactly when the store does
// not hold it (once the disk is lost, what the store holds is not known:
// the sender is told, and the body stays for a record that may name it).
// After the restart pc3 gets every note the store holds for it, whole.
TEST(StoreIoFaults, AStoreCommitThatFailsIsSettledBeforeTheSenderIsTold) {
  enum class Call { Write, Sync, PowerCutAtSync };
  struct Case {
    const char* name;
    Call call;
    compound::IoStatus status;
    compound::CrashMode crash;
  };
  const Case cases[] = {
      {"a write fails with EIO", Call::Write, compound::IoStatus::ioError, {}},
      {"a write meets a full disk", Call::Write, compound::IoStatus::diskFull, {}},
      {"a sync fails with EIO", Call::Sync, compound::IoStatus::ioError, {}},
      {"a sync reports a full disk", Call::Sync, compound::IoStatus::diskFull, {}},
      // Every later call fails: the store can be neither synced nor read
      // back, and the note stays in doubt.
      {"the disk is lost at a sync, keeping what was written", Call::PowerCutAtSync, {}, compound::CrashMode::keepAll},
      {"the disk is lost at a sync, dropping what was written", Call::PowerCutAtSync, {},
       compound::CrashMode::dropAll},
  };
  const Bytes firstBody = testing::patternBytes(4000, 1);
  const Bytes body = testing::patternBytes(5000, 2);
  for (const Case& c : cases) {
    bool passed = false;
    int storeCalls = 0;
    for (std::uint64_t at = 1; at <= 60 && !passed; ++at) {
      SCOPED_TRACE(std::string(c.name) + ", call " + std::to_string(at));
      RelayEnvironment env;
      ServerContext& context = env.context();
      MessageSocket& pc1 = env.addRunningPc("pc1");
      MessageSocket& pc2 = env.addRunningPc("pc2");
      env.addStoppedPc("pc3");
      ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(1, "pc1", "pc3", firstBody)),
                          kMessageKindNote, env.addressOf("pc1")),
                0);
      ASSERT_TRUE(eventually([&] { return reportArrived(pc1, 1); }, 10s));
      const std::string storePath = unsentStorePath(context);
      std::vector<std::uint8_t> image;
      ASSERT_TRUE(platform::readWholeFile(storePath, 64u << 20, image).ok());

      compound::FaultPlan plan;
      switch (c.call) {
        case Call::Write:
          plan.failWriteAt = at;
          plan.failWriteStatus = c.status;
          break;
        case Call::Sync:
          plan.failSyncAt = at;
          plan.failSyncStatus = c.status;
          break;
        case Call::PowerCutAtSync:
          plan.crashAtSync = at;
          plan.crashMode = c.crash;
          break;
      }
      auto fault = std::make_shared<compound::FaultBlockFile>(image, plan);
      context.relay.storeFileOpener = [fault](const std::string&, compound::Access access, compound::Storage& out) {
        return compound::openOn(std::make_unique<StoreFaultFile>(fault), access, out);
      };
      EXPECT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(2, "pc1", "pc2;pc3", body)),
                          kMessageKindNote, env.addressOf("pc1")),
                0);
      context.relay.storeFileOpener = nullptr;
      passed = (c.call == Call::Write ? fault->writeCount() : fault->syncCount()) < at && !fault->crashed();
      storeCalls = static_cast<int>(at);

      EXPECT_TRUE(eventually([&] { return wholeNotesReceived(pc2, 2, body) == 1; }, 10s));
      ASSERT_TRUE(eventually([&] { return reportArrived(pc1, 2); }, 10s));
      bool told = false;
      for (const ReceiptNote& notice : env.receipts()) {
        told = told || notice.text.find("could not be kept for \\b pc3\\b0 ") != std::string::npos;
      }

      const std::vector<std::uint8_t> durable = fault->durableImage();
      for (const bool powerCut : {true, false}) {
        SCOPED_TRACE(powerCut ? "after a power cut" : "after a restart");
        const std::vector<std::uint8_t>& left = powerCut ? durable : fault->currentImage();
        ASSERT_TRUE(platform::replaceFileAtomically(storePath, left).ok());
        const StoreHolds state = storeStateOf(env.unsentFolderPath());
        EXPECT_TRUE(state.ok);
        EXPECT_EQ(state.withoutBody, std::set<std::uint32_t>{});
        EXPECT_EQ(state.notes.count(1), 1u);
        if (c.call == Call::PowerCutAtSync && told) continue;  // in doubt: either may be
        EXPECT_EQ(told, state.notes.count(2) == 0) << (told ? "told, but kept" : "not told, and not kept");
      }

      // The server starts again on the store as the fault file left it.
      RelayEnvironment restarted;
      restarted.useServerFolder(env.serverFolder());
      MessageSocket& pc3 = restarted.addRunningPc("pc3");
      const bool kept = storeStateOf(env.unsentFolderPath()).notes.count(2) == 1;
      EXPECT_EQ(SendUnSentMessage(restarted.context(), restarted.addressOf("pc3")), 0u);
      EXPECT_TRUE(eventually([&] { return wholeNotesReceived(pc3, 1, firstBody) == 1; }, 10s));
      if (kept) {
        EXPECT_TRUE(eventually([&] { return wholeNotesReceived(pc3, 2, body) == 1; }, 10s));
      }
      EXPECT_EQ(restarted.errorLog().find("Unable to open file for reading data buffer"), std::string::npos);
      // Nothing waits for pc3 any more (a change of note 2's record that
      // failed may have left it waiting for pc2, which gets it again then).
      bool ok = false;
      for (const MessageRecord& left : testing::readStoredNotes(env.unsentFolderPath(), ok)) {
        EXPECT_EQ(left.failedTo.find("pc3"), std::string::npos) << "note " << left.noteId;
      }
      EXPECT_TRUE(ok);
    }
    EXPECT_TRUE(passed) << c.name << ": the relay never got past its calls";
    EXPECT_GE(storeCalls, 3) << c.name;
  }
}

// A body that cannot be put in its file, as each call fails with a full
// disk or an I/O error: nobody gets the note, nothing of it stays, and its
// sender is told why by a notice.
TEST(StoreIoFaults, ABodyTheDiskCannotTakeIsRefusedAndItsSenderToldWhy) {
  struct Case {
    const char* name;
    BodyFileCall call;
    int error;
    const char* logged;
    const char* reason;
  };
  constexpr const char* kFull = "the server's disk is full";
  constexpr const char* kFailed = "the server's disk failed while it was written";
  constexpr const char* kOpen = "Unable to open file for writing data buffer";
  constexpr const char* kWrite = "Unable to write data buffer to file";
  const Case cases[] = {
      {"create, disk full", BodyFileCall::Create, ENOSPC, kOpen, kFull},
      {"create, I/O error", BodyFileCall::Create, EIO, kOpen, kFailed},
      {"write, disk full", BodyFileCall::Write, ENOSPC, kWrite, kFull},
      {"write, I/O error", BodyFileCall::Write, EIO, kWrite, kFailed},
      {"sync, disk full", BodyFileCall::Sync, ENOSPC, kWrite, kFull},
      {"sync, I/O error", BodyFileCall::Sync, EIO, kWrite, kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayEnvironment env;
    ServerContext& context = env.context();
    MessageSocket& pc1 = env.addRunningPc("pc1");
    MessageSocket& pc2 = env.addRunningPc("pc2");
    env.addStoppedPc("pc3");
    context.relay.bodyFileFault = [&c](BodyFileCall call) { return call == c.call ? c.error : 0; };
    EXPECT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(5, "pc1", "pc2;pc3",
                                                                        testing::patternBytes(200'000, 5))),
                        kMessageKindNote, env.addressOf("pc1")),
              1);
    context.relay.bodyFileFault = nullptr;
    const std::vector<ReceiptNote> notices = env.receipts();
    EXPECT_EQ(notices.size(), 1u);
    for (const ReceiptNote& notice : notices) {
      EXPECT_EQ(notice.subject, "Note not kept");
      EXPECT_EQ(notice.to, "pc1");
      EXPECT_NE(notice.text.find("to \\b pc2;pc3\\b0  was refused by the server: " + std::string(c.reason) +
                                 ". Nobody received it"),
                std::string::npos)
          << notice.text;
    }
    EXPECT_NE(env.errorLog().find(c.logged), std::string::npos) << env.errorLog();
    EXPECT_EQ(testing::folderEntries(env.unsentFolderPath()), std::vector<std::string>{});
    EXPECT_FALSE(pc2.waitForConnections(1, 100ms));
    EXPECT_EQ(pc1.connections(), 0u) << "a report of a note that was not taken";
  }
}

// A body read only for the PCs that run, the store having no room for its
// note, is never synced (no record will name it, and it goes when its
// deliveries end): a disk whose syncs fail still passes it on; a note for
// the store is refused on the same disk.
TEST(StoreIoFaults, ABodyReadWithoutRoomInTheStoreIsNotSynced) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  context.settings.update([](ServerSettings& s) { s.unsentStoreMaxNotes = 1; });
  env.addRunningPc("pc1");
  MessageSocket& pc2 = env.addRunningPc("pc2");
  env.addStoppedPc("pc3");
  int syncs = 0;
  context.relay.bodyFileFault = [&syncs](BodyFileCall call) {
    if (call != BodyFileCall::Sync) return 0;
    ++syncs;
    return EIO;
  };
  // The store's one note: its body's sync fails, so it is refused.
  EXPECT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(1, "pc1", "pc3", testing::patternBytes(1000, 1))),
                      kMessageKindNote, env.addressOf("pc1")),
            1);
  EXPECT_EQ(syncs, 1);
  context.relay.bodyFileFault = nullptr;
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(2, "pc1", "pc3", testing::patternBytes(1000, 2))),
                      kMessageKindNote, env.addressOf("pc1")),
            0);
  context.relay.bodyFileFault = [&syncs](BodyFileCall call) {
    if (call != BodyFileCall::Sync) return 0;
    ++syncs;
    return EIO;
  };
  // The store is full: this note is read for pc2 alone, without a sync.
  const Bytes body = testing::patternBytes(50'000, 3);
  EXPECT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(3, "pc1", "pc2", body)), kMessageKindNote,
                      env.addressOf("pc1")),
            0);
  context.relay.bodyFileFault = nullptr;
  EXPECT_EQ(syncs, 1);
  ASSERT_TRUE(pc2.waitForConnections(1, 20s));
  DeliveredNote delivered;
  ASSERT_TRUE(testing::decodeDeliveredNote(pc2.received()[0], delivered));
  EXPECT_EQ(delivered.body, body);
  EXPECT_EQ(testing::folderEntries(env.unsentFolderPath()).size(), 2u) << "the store and the one body it keeps";
}

}  // namespace
}  // namespace quorix::server
