#include "Server/Windows/QuorixServer/relay/unsent_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "Common/wire_codes.h"
#include "Platform/compound/compound.h"
#include "Platform/files/paths.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixServer/relay/receipt_store.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "Server/Windows/QuorixServer/relay/store_streams.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"
#include "Server/Windows/QuorixServer/testing/stored_notes.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"
#include "Server/Windows/QuorixServer/relay/unsent_records.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::DeliveredNote;
using testing::RelayEnvironment;
using testing::storedNotes;

struct StoredStream {
  std::string name;
  Bytes bytes;
};

// Every stream of a compound file, read back through the compound layer.
std::vector<StoredStream> readStore(const std::string& path) {
  compound::Storage store;
  std::vector<StoredStream> streams;
  if (compound::openFile(path, compound::Access::read, store) != compound::Result::ok) return streams;
  std::vector<compound::ElementInfo> elements;
  EXPECT_EQ(store.enumerate(elements), compound::Result::ok);
  for (const compound::ElementInfo& element : elements) {
    StoredStream stream{WideToNarrow(element.name), {}};
    EXPECT_EQ(readWholeStream(store, element.name, element.size, stream.bytes), compound::Result::ok);
    streams.push_back(std::move(stream));
  }
  return streams;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

TEST(UnsentStore, NoStoreMeansNothingOnDisk) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc2");
  EXPECT_EQ(SendUnSentMessage(context, env.addressOf("pc2")), 0u);
  EXPECT_FALSE(exists(env.unsentFolderPath()));
}

TEST(UnsentStore, LateDeliveriesReachEachPcOnceAndEmptyTheStore) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  testing::MessageSocket& pc1 = env.addRunningPc("pc1");
  env.addStoppedPc("pc2");
  env.addStoppedPc("pc3");
  const NoteFrame note =
      testing::makeNote(77, "pc1", "pc2;PC3", testing::patternBytes(100'000, 77), 0x0350, "pc2", "");
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, note)), 0);
  const std::uint32_t received = static_cast<std::uint32_t>(env.clock().now());
  ASSERT_TRUE(pc1.waitForConnections(1, 5s));  // the report
  std::vector<MessageRecord> notes = storedNotes(env);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].failedTo, "pc2;PC3;");
  EXPECT_EQ(notes[0].failedCc, "pc2;");
  // The record names its body file by its full path.
  const std::vector<std::string> bodies = testing::bodyFileNames(env.unsentFolderPath());
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(notes[0].bodyPath, platform::joinPath(env.unsentFolderPath(), bodies[0]));
  const std::string firstStream = readStore(platform::joinPath(env.unsentFolderPath(), "UnSentMsg"))[0].name;

  env.clock().advance(3600);
  testing::MessageSocket& pc2 = env.startPc("pc2");
  ASSERT_EQ(SendUnSentMessage(context, env.addressOf("pc2")), 0u);
  ASSERT_TRUE(pc2.waitForConnections(1, 5s));
  DeliveredNote delivered;
  ASSERT_TRUE(testing::decodeDeliveredNote(pc2.received()[0], delivered));
  EXPECT_EQ(delivered.envelope.to, "pc2;PC3");
  EXPECT_EQ(delivered.envelope.cc, "pc2");
  EXPECT_EQ(delivered.envelope.firstWord, received);  // the note's first receive time
  EXPECT_EQ(delivered.body, note.body);
  EXPECT_EQ(delivered.header, note.header);
  EXPECT_FALSE(pc2.waitForConnections(2, 200ms)) << "named twice, delivered once";

  // The note stays for pc3 alone, under a new name.
  notes = storedNotes(env);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].failedTo, "PC3;");
  EXPECT_EQ(notes[0].failedCc, "");
  EXPECT_NE(readStore(platform::joinPath(env.unsentFolderPath(), "UnSentMsg"))[0].name, firstStream);
  EXPECT_FALSE(exists(platform::joinPath(env.unsentFolderPath(), "temp_UnSentMsg")));
  std::vector<ReceiptNote> receipts = env.receipts();
  ASSERT_EQ(receipts.size(), 1u);
  EXPECT_EQ(receipts[0].to, "Pc1");
  EXPECT_NE(receipts[0].text.find("has been sent to \\b Pc2\\b0"), std::string::npos);

  testing::MessageSocket& pc3 = env.startPc("pc3");
  ASSERT_EQ(SendUnSentMessage(context, env.addressOf("pc3")), 0u);
  ASSERT_TRUE(pc3.waitForConnections(1, 5s));
  ASSERT_TRUE(testing::decodeDeliveredNote(pc3.received()[0], delivered));
  EXPECT_EQ(delivered.body, note.body);
  EXPECT_TRUE(storedNotes(env).empty());
  EXPECT_TRUE(testing::bodyFileNames(env.unsentFolderPath()).empty());
  EXPECT_EQ(env.receipts().size(), 2u);
}

TEST(UnsentStore, AStoredNoteNamesABodyAlreadyOnDisk) {
  RelayEnvironment env;
  env.addRunningPc("pc1");
  env.addStoppedPc("pc2");
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(5, "pc1", "pc2", testing::patternBytes(300'000, 5)))), 0);
  const std::vector<MessageRecord> notes = storedNotes(env);
  ASSERT_EQ(notes.size(), 1u);
  std::uint64_t unwritten = 0;
  const platform::FileStatus status = platform::unwrittenPages(notes[0].bodyPath, unwritten);
  if (status.error == ENOSYS) GTEST_SKIP() << "the system does not tell the unwritten pages of a file";
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(unwritten, 0u);
}

TEST(UnsentStore, APassRemovesOldBodiesNoNoteNamesAndKeepsTheRest) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc1");
  env.addStoppedPc("pc3");
  env.addRunningPc("pc2");
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(6, "pc1", "pc3", testing::patternBytes(9, 6)))), 0);
  const std::string named = storedNotes(env)[0].bodyPath;
  const std::int64_t now = env.clock().now();
  const auto place = [&](const std::string& name, std::int64_t age) {
    const std::string path = platform::joinPath(env.unsentFolderPath(), name);
    std::ofstream(path) << "body";
    EXPECT_TRUE(platform::setModificationTime(path, now - age).ok());
    return path;
  };
  const std::string oldOrphan = place("111", kUnsentExpirySeconds + 1);
  const std::string youngOrphan = place("222", kUnsentExpirySeconds);  // exactly as old as a note may wait
  const std::string notABody = place("notes.txt", kUnsentExpirySeconds + 1);
  ASSERT_TRUE(platform::setModificationTime(named, now - kUnsentExpirySeconds - 1).ok());
  // pc2 is in no list: its pass keeps the note and sweeps the folder.
  ASSERT_EQ(SendUnSentMessage(context, env.addressOf("pc2")), 0u);
  EXPECT_FALSE(exists(oldOrphan));
  EXPECT_TRUE(exists(youngOrphan));
  EXPECT_TRUE(exists(notABody));
  EXPECT_TRUE(exists(named));
  EXPECT_EQ(storedNotes(env).size(), 1u);
  std::ifstream log(platform::joinPath(env.folder(), "quorixdb/log/server.log"));
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("SendUnSentMessage:Body file 111 named by no stored note removed\n:"), std::string::npos) << text;
}

TEST(UnsentStore, NoBodyIsRemovedWhileARecordCannotBeRead) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc2");
  ASSERT_TRUE(makeUnsentFolder(context).ok());
  {
    compound::Storage store;
    ASSERT_EQ(compound::createFile(unsentStorePath(context), compound::CreateMode::failIfExists, store),
              compound::Result::ok);
    StreamStep step;
    ASSERT_EQ(writeNewStream(context, store, testing::patternBytes(40, 98), step), compound::Result::ok);
  }
  const std::string body = platform::joinPath(env.unsentFolderPath(), "333");
  std::ofstream(body) << "body";
  ASSERT_TRUE(platform::setModificationTime(body, env.clock().now() - kUnsentExpirySeconds - 1).ok());
  ASSERT_EQ(SendUnSentMessage(context, env.addressOf("pc2")), 0u);
  EXPECT_TRUE(exists(body));  // the unreadable record may name it
}

TEST(UnsentStore, NotesOlderThanTenDaysAreDroppedByAnyPass) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc1");
  env.addRunningPc("pc2");
  env.addStoppedPc("pc3");
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(1, "pc1", "pc3", testing::patternBytes(9, 1)))), 0);
  env.clock().advance(1);
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(2, "pc1", "pc3", testing::patternBytes(9, 2)))), 0);
  ASSERT_EQ(testing::bodyFileNames(env.unsentFolderPath()).size(), 2u);
  // Note 1 is now 864,001 seconds old, note 2 exactly 864,000.
  env.clock().advance(kUnsentExpirySeconds);
  ASSERT_EQ(SendUnSentMessage(context, env.addressOf("pc2")), 0u);
  const std::vector<MessageRecord> notes = storedNotes(env);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].noteId, 2u);
  const std::vector<std::string> bodies = testing::bodyFileNames(env.unsentFolderPath());
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(notes[0].bodyPath, platform::joinPath(env.unsentFolderPath(), bodies[0]));
  EXPECT_TRUE(env.receipts().empty());
}

TEST(UnsentStore, AFailedLateDeliveryKeepsTheNoteAndPostsNoReceipt) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc1");
  env.addStoppedPc("pc2");
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(4, "pc1", "pc2", testing::patternBytes(9, 4)))), 0);
  const std::vector<StoredStream> before = readStore(platform::joinPath(env.unsentFolderPath(), "UnSentMsg"));
  ASSERT_EQ(SendUnSentMessage(context, env.addressOf("pc2")), 0u);
  const std::vector<StoredStream> after = readStore(platform::joinPath(env.unsentFolderPath(), "UnSentMsg"));
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].bytes, before[0].bytes);
  EXPECT_NE(after[0].name, before[0].name);
  EXPECT_TRUE(env.receipts().empty());
  EXPECT_NE(env.errorLog().find("UnSentMessageDispatcher:Unable to send message to the client"), std::string::npos);
}

TEST(UnsentStore, AReceiptThatCannotBePostedGoesToTheReceiptStore) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc1");
  env.addStoppedPc("pc2");
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(4, "pc1", "pc2", testing::patternBytes(9, 4)))), 0);
  const std::uint32_t received = static_cast<std::uint32_t>(env.clock().now());
  env.clock().advance(60);
  env.startPc("pc2");
  env.failReceipts(true);
  ASSERT_EQ(SendUnSentMessage(context, env.addressOf("pc2")), 0u);
  EXPECT_NE(env.errorLog().find("SendACKForUnSentNote:Unable to Send Quorix Note"), std::string::npos);
  const std::vector<StoredStream> receipts = readStore(platform::joinPath(env.unsentFolderPath(), "UnSentAck"));
  ASSERT_EQ(receipts.size(), 1u);
  UnsentAckRecord receipt;
  ASSERT_EQ(UnpackAckRecord(receipt, receipts[0].bytes.data(), static_cast<std::uint32_t>(receipts[0].bytes.size())), 1);
  EXPECT_EQ(receipt.version, kClientNoteVersion);
  EXPECT_EQ(receipt.noteSender, "Pc1");
  EXPECT_EQ(receipt.recipient, "Pc2");
  EXPECT_EQ(receipt.noteTime, received);
  EXPECT_EQ(receipt.deliveryTime, received + 60);
  EXPECT_EQ(receipt.fixedText, "Quorix");
  EXPECT_TRUE(storedNotes(env).empty());
}

TEST(UnsentStore, AnAbandonedPassLeavesTheStoreAndTheBodiesAsTheyWere) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc1");
  env.addStoppedPc("pc2");
  for (std::uint32_t id = 1; id <= 3; ++id) {
    ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(id, "pc1", "pc2", testing::patternBytes(9, id)))), 0);
  }
  const std::vector<StoredStream> before = readStore(platform::joinPath(env.unsentFolderPath(), "UnSentMsg"));
  const std::vector<std::string> bodies = testing::bodyFileNames(env.unsentFolderPath());
  // The new store cannot be made: a folder stands where it would go.
  const std::string temp = platform::joinPath(env.unsentFolderPath(), "temp_UnSentMsg");
  std::filesystem::create_directories(temp + "/blocker");
  env.startPc("pc2");
  EXPECT_EQ(SendUnSentMessage(context, env.addressOf("pc2")), 0xFFFEu);
  const std::vector<StoredStream> after = readStore(platform::joinPath(env.unsentFolderPath(), "UnSentMsg"));
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].name, before[i].name);
    EXPECT_EQ(after[i].bytes, before[i].bytes);
  }
  EXPECT_EQ(testing::bodyFileNames(env.unsentFolderPath()), bodies);
}

TEST(UnsentStore, ACopyLeftByACrashIsReplacedNotWrittenOn) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc1");
  env.addStoppedPc("pc2");
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(1, "pc1", "pc2", testing::patternBytes(9, 1)))), 0);
  {
    compound::Storage stale;
    ASSERT_EQ(compound::createFile(platform::joinPath(env.unsentFolderPath(), "temp_UnSentMsg"),
                                   compound::CreateMode::failIfExists, stale),
              compound::Result::ok);
    StreamStep step;
    ASSERT_EQ(writeNewStream(context, stale, Bytes{1, 2, 3}, step), compound::Result::ok);
  }
  ASSERT_EQ(SendUnSentMessage(context, env.addressOf("pc2")), 0u);
  const std::vector<StoredStream> streams = readStore(platform::joinPath(env.unsentFolderPath(), "UnSentMsg"));
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_NE(streams[0].bytes, (Bytes{1, 2, 3}));
}

TEST(UnsentStore, AnUnreadableRecordIsCarriedOverUnchanged) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc2");
  ASSERT_TRUE(makeUnsentFolder(context).ok());
  const Bytes garbage = testing::patternBytes(40, 99);
  {
    compound::Storage store;
    ASSERT_EQ(compound::createFile(unsentStorePath(context), compound::CreateMode::failIfExists, store),
              compound::Result::ok);
    StreamStep step;
    ASSERT_EQ(writeNewStream(context, store, garbage, step), compound::Result::ok);
  }
  ASSERT_EQ(SendUnSentMessage(context, env.addressOf("pc2")), 0u);
  const std::vector<StoredStream> streams = readStore(unsentStorePath(context));
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].bytes, garbage);
  EXPECT_NE(env.errorLog().find("SendUnSentNote:Error UnPackBuffer "), std::string::npos);
}

TEST(UnsentStore, ADamagedStoreIsNeverReplaced) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc2");
  ASSERT_TRUE(makeUnsentFolder(context).ok());
  std::ofstream(unsentStorePath(context)) << "not a compound file";
  MessageRecord record;
  record.sender = "pc1";
  record.to = "pc2";
  record.failedTo = "pc2;";
  EXPECT_EQ(AddFailedMessage(context, record), 0xFFFEu);
  EXPECT_EQ(SendUnSentMessage(context, env.addressOf("pc2")), 0xFFFEu);
  std::ifstream in(unsentStorePath(context));
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "not a compound file");
}

TEST(UnsentStore, MovingTheServerFolderKeepsNotesDeliverable) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc1");
  env.addStoppedPc("pc3");
  const NoteFrame note = testing::makeNote(8, "pc1", "pc3", testing::patternBytes(70'000, 8));
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, note)), 0);
  // Records naming the body by a full Windows path, and by its name alone.
  const MessageRecord stored = storedNotes(env)[0];
  const std::string bodyName = stored.bodyPath.substr(stored.bodyPath.rfind('/') + 1);
  MessageRecord windows = stored;
  windows.noteId = 9;
  windows.bodyPath = "c:\\quorixdb\\UnSentMsg\\" + bodyName;
  ASSERT_EQ(AddFailedMessage(context, windows), 0u);
  MessageRecord bare = stored;
  bare.noteId = 10;
  bare.bodyPath = bodyName;
  ASSERT_EQ(AddFailedMessage(context, bare), 0u);

  const std::string moved = platform::joinPath(env.folder(), "elsewhere");
  std::filesystem::rename(platform::joinPath(env.folder(), "quorixdb"), moved);
  context.settings.update([&](ServerSettings& s) { s.quorixdatabasePath = moved; });
  testing::MessageSocket& pc3 = env.startPc("pc3");
  ASSERT_EQ(SendUnSentMessage(context, env.addressOf("pc3")), 0u);
  ASSERT_TRUE(pc3.waitForConnections(3, 5s));
  for (const Bytes& bytes : pc3.received()) {
    DeliveredNote delivered;
    ASSERT_TRUE(testing::decodeDeliveredNote(bytes, delivered));
    EXPECT_EQ(delivered.body, note.body);
  }
}

// Two notes of 100,000 bytes each, under bounds of the store (and of its
// disk, which has diskBudget bytes for the store folder and keeps 50,000
// free): the first from pc1 to pc3 (down), the second from the address of
// secondPeer under the name secondSender to the row's recipients. Whether
// the second is stored; when the store has no room for it, whether it is
// read all the same for the PCs that run (pc5), within the bound of such
// bodies, and only pc3 loses it. Its sender is told either way: a notice
// that pc3 will not get it, or that it was refused unread. What the store
// held stays as it was, and nothing of the second note stays beside it.
TEST(UnsentStore, ANoteTheStoreHasNoRoomForStillReachesTheRunningPcsAndItsSenderIsTold) {
  enum class Outcome { Stored, ReadForRunningPcs, RefusedUnread };
  struct Case {
    const char* name;
    std::uint64_t maxBytes;
    std::uint64_t addressMaxBytes;
    std::uint32_t maxNotes;
    std::uint32_t addressMaxNotes;  // 0: not set (a fifth of maxNotes)
    std::uint64_t diskBudget;       // 0: no disk limit
    std::uint64_t notesInFlight;    // 0: the default
    const char* secondPeer;
    const char* secondSender;
    const char* secondTo;
    Outcome outcome;
    const char* refusal;  // the error.log message, or null when the second is stored
    const char* reason;   // what the notice says
  };
  constexpr const char* kSize = "the store of undelivered notes would pass its size";
  constexpr const char* kSizeReason = "the store of undelivered notes is full";
  constexpr const char* kShare = "the notes from this address would pass their share of the store";
  constexpr const char* kShareReason = "the notes from your PC fill their share of the store of undelivered notes";
  constexpr const char* kNotes = "the store of undelivered notes holds its most notes";
  constexpr const char* kNotesReason = "the store of undelivered notes holds as many notes as it may";
  constexpr const char* kDisk = "the disk would keep less than its free margin";
  constexpr const char* kDiskReason = "the server's disk is full";
  const Case cases[] = {
      {"both fit", 1'000'000, 1'000'000, 10, 0, 0, 0, "pc1", "pc1", "pc5;pc3", Outcome::Stored, nullptr, nullptr},
      {"total size passed", 150'000, 1'000'000, 10, 0, 0, 0, "pc4", "pc4", "pc5;pc3", Outcome::ReadForRunningPcs,
       kSize, kSizeReason},
      {"address share passed under another name", 1'000'000, 150'000, 10, 0, 0, 0, "pc1", "pc4", "pc5;pc3",
       Outcome::ReadForRunningPcs, kShare, kShareReason},
      {"another address's share is its own, whatever name it writes", 1'000'000, 150'000, 10, 0, 0, 0, "pc4", "pc1",
       "pc5;pc3", Outcome::Stored, nullptr, nullptr},
      {"address note share reached", 1'000'000, 1'000'000, 10, 1, 0, 0, "pc1", "pc1", "pc5;pc3",
       Outcome::ReadForRunningPcs, kShare, kShareReason},
      {"address note share of a smaller store reached", 1'000'000, 1'000'000, 5, 0, 0, 0, "pc1", "pc1", "pc5;pc3",
       Outcome::ReadForRunningPcs, kShare, kShareReason},
      {"another address's note share is its own", 1'000'000, 1'000'000, 10, 1, 0, 0, "pc4", "pc1", "pc5;pc3",
       Outcome::Stored, nullptr, nullptr},
      {"note count reached", 1'000'000, 1'000'000, 1, 0, 0, 0, "pc4", "pc4", "pc5;pc3", Outcome::ReadForRunningPcs,
       kNotes, kNotesReason},
      {"disk margin met", 1'000'000, 1'000'000, 10, 0, 230'000, 0, "pc4", "pc4", "pc5;pc3",
       Outcome::ReadForRunningPcs, kDisk, kDiskReason},
      {"disk margin met, and half of it is no room for the body", 1'000'000, 1'000'000, 10, 0, 200'000, 0, "pc4",
       "pc4", "pc5;pc3", Outcome::RefusedUnread, kDisk, kDiskReason},
      {"note count reached, to no PC the server knows", 1'000'000, 1'000'000, 1, 0, 0, 0, "pc4", "pc4",
       "ghost1;ghost2", Outcome::RefusedUnread, kNotes, kNotesReason},
      {"note count reached, and the notes on their way leave no room for its body", 1'000'000, 1'000'000, 1, 0, 0,
       90'000, "pc4", "pc4", "pc5;pc3", Outcome::RefusedUnread, kNotes, kNotesReason},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayEnvironment env;
    ServerContext& context = env.context();
    context.settings.update([&](ServerSettings& s) {
      s.unsentStoreMaxBytes = c.maxBytes;
      s.unsentStoreSenderMaxBytes = c.addressMaxBytes;
      s.unsentStoreMaxNotes = c.maxNotes;
      s.unsentStoreSenderMaxNotes = c.addressMaxNotes;
    });
    if (c.diskBudget != 0) {
      const std::string folder = env.unsentFolderPath();
      context.relay.diskMargin = 50'000;
      context.relay.diskSpace = [folder, budget = c.diskBudget](const std::string&) -> std::optional<DiskSpace> {
        std::uint64_t used = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) used += entry.file_size();
        return DiskSpace{10'000'000'000, used < budget ? budget - used : 0};
      };
    }
    if (c.notesInFlight != 0) context.relay.notesInFlightBudget = c.notesInFlight;
    testing::MessageSocket& pc1 = env.addRunningPc("pc1");
    testing::MessageSocket& pc4 = env.addRunningPc("pc4");
    testing::MessageSocket& pc5 = env.addRunningPc("pc5");
    env.addStoppedPc("pc3");
    ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(1, "pc1", "pc3", testing::patternBytes(100'000, 1))),
                        kMessageKindNote, env.addressOf("pc1")),
              0);
    const std::vector<MessageRecord> first = storedNotes(env);
    const Bytes body = testing::patternBytes(100'000, 2);
    EXPECT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(2, c.secondSender, c.secondTo, body)),
                        kMessageKindNote, env.addressOf(c.secondPeer)),
              c.outcome == Outcome::RefusedUnread ? 1 : 0);
    const std::vector<MessageRecord> notes = storedNotes(env);
    std::set<std::uint32_t> ids;
    for (const MessageRecord& note : notes) ids.insert(note.noteId);
    const std::set<std::uint32_t> expected =
        c.outcome == Outcome::Stored ? std::set<std::uint32_t>{1, 2} : std::set<std::uint32_t>{1};
    EXPECT_EQ(ids, expected);
    // A note not stored leaves no body behind; the stored one is untouched.
    EXPECT_EQ(testing::bodyFileNames(env.unsentFolderPath()).size(), notes.size());
    if (c.outcome != Outcome::Stored && notes.size() == 1) {
      EXPECT_EQ(notes[0].bodyPath, first[0].bodyPath);
      EXPECT_EQ(notes[0].failedTo, "pc3;");
    }
    // The PC that runs gets the note unless it was refused unread.
    const auto delivered = [&] {
      std::size_t count = 0;
      for (const Bytes& bytes : pc5.received()) {
        DeliveredNote note;
        count += testing::decodeDeliveredNote(bytes, note) && note.noteId == 2 && note.body == body;
      }
      return count;
    };
    if (c.outcome == Outcome::RefusedUnread) {
      EXPECT_FALSE(pc5.waitForConnections(1, 100ms));
    } else if (std::string(c.secondTo).find("pc5") != std::string::npos) {
      EXPECT_TRUE(quorix::testing::eventually([&] { return delivered() == 1; }, 10s));
    }
    const std::string errors = env.errorLog();
    testing::MessageSocket& secondSender = std::string(c.secondSender) == "pc4" ? pc4 : pc1;
    const std::vector<ReceiptNote> notices = env.receipts();
    if (c.outcome == Outcome::Stored) {
      EXPECT_EQ(errors.find("Note not stored"), std::string::npos) << errors;
      EXPECT_TRUE(notices.empty());
    } else {
      EXPECT_NE(errors.find(std::string("AddFailedMessage:Note not stored: ") + c.refusal), std::string::npos)
          << errors;
      EXPECT_EQ(notices.size(), 1u);
      const std::string said =
          c.outcome == Outcome::RefusedUnread
              ? "to \\b " + std::string(c.secondTo) + "\\b0  was refused by the server: " + c.reason + "."
              : "could not be kept for \\b pc3\\b0 : " + std::string(c.reason) + ". They will not receive it";
      for (const ReceiptNote& notice : notices) {
        EXPECT_EQ(notice.subject, "Note not kept");
        EXPECT_EQ(notice.to, c.secondSender);
        EXPECT_NE(notice.text.find(said), std::string::npos) << notice.text;
      }
    }
    if (c.outcome == Outcome::RefusedUnread) {
      // No report: the note was not taken.
      EXPECT_FALSE(secondSender.waitForConnections(2, 200ms));
    } else {
      // The sender's report names the PC that was down.
      EXPECT_TRUE(quorix::testing::eventually([&] {
        for (const Bytes& bytes : secondSender.received()) {
          DeliveryReport report;
          if (testing::decodeAck(bytes, report) && report.noteId == 2 && report.failedTo == "pc3;") return true;
        }
        return false;
      }, 10s));
    }
  }
}

TEST(UnsentStore, TheStoreIsACompoundFileThatAnotherReaderReads) {
  if (!exists("/usr/bin/gsf")) GTEST_SKIP() << "gsf (libgsf-bin) is not installed";
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc1");
  env.addStoppedPc("pc2");
  for (std::uint32_t id = 1; id <= 2; ++id) {
    ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(id, "pc1", "pc2", testing::patternBytes(9, id)))), 0);
  }
  const std::vector<StoredStream> streams = readStore(unsentStorePath(context));
  ASSERT_EQ(streams.size(), 2u);
  for (const StoredStream& stream : streams) {
    const std::string command = "/usr/bin/gsf cat '" + unsentStorePath(context) + "' " + stream.name + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    Bytes bytes;
    for (int c; (c = std::fgetc(pipe)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(::pclose(pipe), 0) << command;
    EXPECT_EQ(bytes, stream.bytes) << stream.name;
    MessageRecord record;
    ASSERT_EQ(UnpackNoteRecord(record, bytes.data(), static_cast<std::uint32_t>(bytes.size())), 1);
    EXPECT_EQ(record.failedTo, "pc2;");
  }
}

}  // namespace
}  // namespace quorix::server
