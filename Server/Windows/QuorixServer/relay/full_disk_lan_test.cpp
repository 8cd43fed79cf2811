// The real QuorixServer on the simulated LAN, its database folder a file
// system of 16 MiB of its own (a tmpfs mounted in the server's own mount
// namespace before it starts), while a stranger with 40 addresses opens a
// note from each whose announced body of 4 MiB never ends: the stranger
// gets the room of a few of them and no more, the file system keeps at
// least half its free margin (the other half takes only bodies of notes the
// store has no room for, while they are delivered), a real PC's notes to a
// PC that is off take the room left (their bodies being written never count
// twice), are stored and are delivered once it comes up, and each of its
// notes the store has no room for is refused for that PC, with a notice to
// it.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/relay/note_reader.h"
#include "Server/Windows/QuorixServer/relay/notice_notes.h"
#include "Server/Windows/QuorixServer/testing/lan_peers.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using platform::Socket;
using testing::Bytes;
using testing::DeliveredNote;
using testing::MessageSocket;

using testing::kLanServerPc;

constexpr const char* kStranger = "stranger";
constexpr std::size_t kStrangerAddresses = 40;               // 198.18.0.100 to 198.18.0.139
constexpr std::uint64_t kFileSystemSize = 16u << 20;
constexpr std::uint64_t kMargin = kFileSystemSize / 20;  // what the store keeps free on it
constexpr std::uint32_t kStrangerBody = 4u << 20;         // announced
constexpr std::size_t kStrangerSent = (4u << 20) - 100'000;  // sent, then nothing more

// What a sender writes of a note up to its body: the code, the lengths
// (the body's as announced), the envelope and the header.
Bytes noteHead(std::uint32_t id, const std::string& sender, const std::string& to, std::uint32_t bodyLength) {
  Bytes bytes = testing::senderBytes(MESSAGE, testing::makeNote(id, sender, to, {}));
  bytes.resize(bytes.size() - 4);  // no closing word
  storeU32(bytes.data() + 2 + 12, bodyLength);
  return bytes;
}

class FullDiskOnLan : public ::testing::Test, protected testing::LanPeers {
 protected:
  void SetUp() override {
    if (std::string why = testing::whyLanTestCannotRun(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    ASSERT_TRUE(buildLan({kLanServerPc, kStranger, "pc1", "pc2"}, {"pc1", "pc2"}, why)) << why;
    ASSERT_TRUE(testing::addCrowdAddresses(*lan_, kStranger, kStrangerAddresses, why)) << why;
  }

  void TearDown() override {
    strangerSockets_.clear();
    tearDownPeers();
  }

  std::string folder() const { return testing::lanServerFolder(*lan_, kLanServerPc); }
  std::string database() const { return folder() + "/data/quorixdb"; }
  // A path of the server's database as the server sees it: through its own
  // mount namespace, where the database is its file system.
  std::string inServer(const std::string& path) const {
    return "/proc/" + std::to_string(server_->pid()) + "/root" + path;
  }
  std::string log(const std::string& name) const { return readText(inServer(database() + "/log/" + name)); }
  std::string unsentFolder() const { return inServer(database() + "/UnSentMsg"); }

  // The file system of the server's database: its size and what is free.
  bool databaseSpace(std::uint64_t& total, std::uint64_t& free) const {
    struct statvfs info {};
    if (::statvfs(inServer(database()).c_str(), &info) != 0) return false;
    total = static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
    free = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    return true;
  }

  // Starts QuorixServer in its PC with a tmpfs of 16 MiB mounted on its
  // database folder first, in the mount namespace `ip netns exec` gives it
  // (which nothing outside sees), and waits until it serves.
  void startServerOnItsOwnFileSystem() {
    std::filesystem::create_directories(database());
    const std::vector<std::string> argv = {
        "sh", "-c", "mount -t tmpfs -o size=16m,mode=0755 tmpfs \"$0\" && exec \"$@\"", database(),
        QUORIX_SERVER_BINARY};
    const std::vector<std::string> environment = {"QUORIX_SYSTEM_DIR=" + folder() + "/sys",
                                                  "QUORIX_DATA_ROOT=" + folder() + "/data",
                                                  "QUORIX_RUNTIME_DIR=" + folder() + "/run"};
    server_ = lan_->start(kLanServerPc, argv, environment, folder());
    ASSERT_TRUE(server_) << "QuorixServer did not start";
    ASSERT_TRUE(eventually(
        [&] { return !server_->running() || log("server.log").find("Server is UP - ") != std::string::npos; }, 20s,
        10ms));
    ASSERT_TRUE(server_->running()) << server_->standardError();
    ASSERT_TRUE(receive("pc1", SERVERUP, 20s)) << "no SERVERUP from the starting server";
  }

  void announce(const std::string& pc) { ASSERT_TRUE(announceToAll(pc)) << pc; }

  // The body files of the store folder, by size.
  std::vector<std::uint64_t> bodySizes() const {
    std::vector<std::uint64_t> sizes;
    for (const std::string& name : testing::folderEntries(unsentFolder())) {
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code error;
      const std::uint64_t size = std::filesystem::file_size(unsentFolder() + "/" + name, error);
      if (!error) sizes.push_back(size);
    }
    return sizes;
  }

  // The notes a PC received, and those whose body holds text.
  std::vector<DeliveredNote> notesOf(const std::string& pc) const {
    std::vector<DeliveredNote> notes;
    for (const Bytes& bytes : clients_.at(pc)->received()) {
      DeliveredNote note;
      if (testing::decodeDeliveredNote(bytes, note)) notes.push_back(std::move(note));
    }
    return notes;
  }
  std::size_t notesHolding(const std::string& pc, const std::string& text) const {
    std::size_t count = 0;
    for (const DeliveredNote& note : notesOf(pc)) {
      count += std::string(note.body.begin(), note.body.end()).find(text) != std::string::npos;
    }
    return count;
  }
  // The notes whose reports the PC received, each naming pc2 as not reached.
  std::set<std::uint32_t> reportedNotes(const std::string& pc) const {
    std::set<std::uint32_t> notes;
    for (const Bytes& bytes : clients_.at(pc)->received()) {
      DeliveryReport report;
      if (testing::decodeAck(bytes, report) && report.failedTo == "pc2;") notes.insert(report.noteId);
    }
    return notes;
  }

  std::vector<Socket> strangerSockets_;
};

TEST_F(FullDiskOnLan, AStrangersEndlessBodiesLeaveTheMarginFreeAndARealPcsNotesTheirRoom) {
  startServerOnItsOwnFileSystem();
  std::uint64_t total = 0;
  std::uint64_t free = 0;
  ASSERT_TRUE(databaseSpace(total, free));
  ASSERT_EQ(total, kFileSystemSize) << "the database is not the server's own file system";
  EXPECT_FALSE(std::filesystem::exists(database() + "/log/server.log")) << "the tmpfs is seen outside the server";
  startClient("pc1");
  announce("pc1");
  // The server knows pc1 (its notices go only to PCs it knows).
  ASSERT_TRUE(eventually([&] {
    const Bytes list = exchange("pc1", codeBytes(GET_SYS_LIST));
    return std::string(list.begin(), list.end()).find("pc1") != std::string::npos;
  }, 20s));

  // The free space of the database, watched every 2 ms for the rest of
  // the test (at most a minute).
  struct Watcher {
    std::atomic<std::uint64_t> leastFree;
    platform::WakeSignal stop;
    std::thread thread;
    ~Watcher() { end(); }
    void end() {
      stop.raise();
      if (thread.joinable()) thread.join();
    }
  } watcher{{free}, {}, {}};
  watcher.thread = std::thread([&] {
    for (int round = 0; round < 30'000; ++round) {
      std::uint64_t size = 0;
      std::uint64_t now = 0;
      if (databaseSpace(size, now) && now < watcher.leastFree) watcher.leastFree = now;
      if (platform::waitReadable(watcher.stop.fd(), nullptr, 2ms) != platform::WaitOutcome::TimedOut) return;
    }
  });

  // The stranger: from each of its addresses, a note to pc1 announcing a
  // body of 4 MiB, of which all but 100,000 bytes come.
  const std::uint32_t server = serverAddress();
  for (std::size_t i = 0; i < kStrangerAddresses; ++i) {
    Socket socket = testing::connectFromAddress(*lan_, kStranger, testing::crowdAddress(i), server);
    ASSERT_TRUE(socket.valid()) << "connection " << i;
    const Bytes head = noteHead(static_cast<std::uint32_t>(1000 + i), kStranger, "pc1", kStrangerBody);
    ASSERT_TRUE(platform::sendAll(socket, head.data(), head.size(), 5000ms).ok());
    strangerSockets_.push_back(std::move(socket));
  }
  const Bytes part = testing::patternBytes(kStrangerSent, 7);
  for (const Socket& socket : strangerSockets_) {
    // A note refused closes its connection: the rest does not go.
    (void)platform::sendAll(socket, part.data(), part.size(), 5000ms);
  }
  // Each of the stranger's notes is refused (its connection closed) or has
  // its body in a file up to its last whole piece.
  const std::uint64_t written = kStrangerSent / kBodyPieceSize * kBodyPieceSize;
  std::size_t refused = 0;
  std::size_t holding = 0;
  ASSERT_TRUE(eventually([&] {
    refused = 0;
    for (const Socket& socket : strangerSockets_) {
      refused += platform::waitReadable(socket.fd(), nullptr, 0ms) == platform::WaitOutcome::Readable;
    }
    const std::vector<std::uint64_t> sizes = bodySizes();
    holding = static_cast<std::size_t>(std::count(sizes.begin(), sizes.end(), written));
    return refused + holding == strangerSockets_.size();
  }, 20s)) << refused << " refused, " << holding << " bodies arriving";
  EXPECT_GE(holding, 1u);
  EXPECT_LE(holding * (kStrangerBody + std::uint64_t{100}), kFileSystemSize - kMargin);
  EXPECT_NE(log("error.log").find("AddFailedMessage:Note not stored: the disk would keep less than its free margin"),
            std::string::npos);

  // Meanwhile pc1 sends 13 notes of 300 kB to pc2, which is off, all at
  // once. The room the stranger left takes most of them: each of those is
  // stored (its report names pc2). The margin keeps the rest out of the
  // store: each is read all the same while half the margin has room for
  // its body (its report names pc2 too, and a notice tells pc1 that pc2
  // will not get it), or else refused unread (a notice says so); at most
  // five notices a minute go to one PC.
  constexpr std::uint32_t kNotes = 13;
  std::map<std::uint32_t, NoteFrame> sent;
  for (std::uint32_t id = 1; id <= kNotes; ++id) {
    sent[id] = testing::makeNote(id, "pc1", "pc2", testing::patternBytes(300'000, id));
  }
  std::vector<std::thread> senders;
  for (const auto& entry : sent) {
    const NoteFrame& note = entry.second;
    senders.emplace_back([&] { EXPECT_EQ(exchange("pc1", testing::senderBytes(MESSAGE, note)), Bytes{}); });
  }
  for (std::thread& sender : senders) sender.join();
  std::set<std::uint32_t> taken;
  std::size_t notRead = 0;
  std::size_t notKept = 0;
  EXPECT_TRUE(eventually([&] {
    taken = reportedNotes("pc1");
    notRead = notesHolding("pc1", "to \\b pc2\\b0  was refused by the server: the server's disk is full.");
    return taken.size() + notRead == kNotes;
  }, 20s)) << taken.size() << " taken, " << notRead << " refused";
  // The notes the store holds for pc2, read from the store: a note's record
  // is final before its report goes.
  std::set<std::uint32_t> kept;
  {
    bool ok = false;
    for (const MessageRecord& record : testing::readStoredNotes(unsentFolder(), ok)) {
      if (record.sender == "pc1" && record.failedTo == "pc2;") kept.insert(record.noteId);
    }
    ASSERT_TRUE(ok);
  }
  const std::size_t stored = kept.size();
  // Each note read but not kept has its notice, which may come after the
  // note's report.
  EXPECT_TRUE(eventually([&] {
    notKept = notesHolding("pc1", "could not be kept for \\b pc2\\b0 : the server's disk is full.");
    return stored + notKept == taken.size();
  }, 20s)) << taken.size() << " taken, " << stored << " stored, " << notKept << " told not kept";
  EXPECT_GE(stored, 8u);
  EXPECT_GE(notRead + notKept, 1u);

  // pc2 comes up: each note stored reaches it whole.
  MessageSocket& pc2 = startClient("pc2");
  announce("pc2");
  ASSERT_TRUE(pc2.waitForConnections(stored, 20s)) << pc2.connections() << " of " << stored;
  std::vector<DeliveredNote> delivered = notesOf("pc2");
  ASSERT_EQ(delivered.size(), stored);
  for (const DeliveredNote& note : delivered) {
    EXPECT_EQ(kept.count(note.noteId), 1u) << "note " << note.noteId;
    EXPECT_EQ(note.body, sent[note.noteId].body) << "note " << note.noteId;
  }

  // The stranger gives up: nothing of its notes stays. (The notices the
  // server told it by wait in the store for the stranger's PC, a few a
  // minute.)
  const std::size_t strangerNotes = strangerSockets_.size();
  strangerSockets_.clear();
  EXPECT_TRUE(eventually([&] {
    const std::vector<std::uint64_t> sizes = bodySizes();
    return sizes.size() <= kNoticesPerMinute &&
           std::all_of(sizes.begin(), sizes.end(), [](std::uint64_t size) { return size < 10'000; });
  }, 20s)) << bodySizes().size() << " body files";

  watcher.end();
  const std::uint64_t leastFree = watcher.leastFree;
  // The store kept half the margin free; what else the server writes there (its
  // logs) may take a little of it.
  std::error_code error;
  std::uint64_t logs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(inServer(database() + "/log"), error)) {
    logs += entry.file_size();
  }
  std::cout << "database of " << total << " bytes: at least " << leastFree << " bytes free (margin " << kMargin
            << ", logs " << logs << " bytes); " << holding << " of the stranger's " << strangerNotes
            << " notes held room; of pc1's " << kNotes << ", " << stored << " stored, " << notKept
            << " read but not kept, " << notRead << " refused unread\n";
  EXPECT_GE(leastFree + logs + 16 * 4096, kMargin - kMargin / 2);
  EXPECT_TRUE(server_->running());
}

}  // namespace
}  // namespace quorix::server
