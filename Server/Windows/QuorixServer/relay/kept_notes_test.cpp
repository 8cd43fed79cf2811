// A note is in the undelivered-note store from the moment it has been read
// until everybody has it: killed at any step of its relay, the server
// loses it for nobody; a note the store cannot keep still reaches the PCs
// that run, and its sender learns which ones it will not reach.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "Common/wire_codes.h"
#include "Platform/compound/compound.h"
#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"
#include "Server/Windows/QuorixServer/relay/recipient_lists.h"
#include "Server/Windows/QuorixServer/relay/store_streams.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"
#include "Server/Windows/QuorixServer/relay/unsent_records.h"
#include "Server/Windows/QuorixServer/relay/unsent_store.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"
#include "Server/Windows/QuorixServer/testing/stored_notes.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::DeliveredNote;
using testing::MessageSocket;
using testing::RelayEnvironment;
using testing::storedNotes;

// How many whole notes with this id, and reports for it, a PC received.
struct Received {
  std::size_t notes = 0;
  std::size_t reports = 0;
};
Received receivedBy(const MessageSocket& pc, std::uint32_t noteId, const Bytes& body) {
  Received got;
  for (const Bytes& bytes : pc.received()) {
    DeliveredNote note;
    DeliveryReport report;
    if (testing::decodeDeliveredNote(bytes, note) && note.noteId == noteId && note.body == body) ++got.notes;
    if (testing::decodeAck(bytes, report) && report.noteId == noteId) ++got.reports;
  }
  return got;
}

// Runs work in a forked copy of this process: the signal that ended it, 0
// when work returned, -1 when there was no copy. The copy never comes back
// into the test.
int runInCopy(const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    work();
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// The server's folders of the environment moved to folder: a server that
// starts again on the same disk.
void useServerFolder(RelayEnvironment& env, const std::string& folder) {
  env.context().settings.update([&](ServerSettings& s) {
    s.quorixdatabasePath = folder;
    s.databasePath = platform::joinPath(folder, "db") + "/";
    s.logPath = platform::joinPath(folder, "log") + "/";
  });
  (void)platform::makeFolders(platform::joinPath(folder, "db"));
  (void)platform::makeFolders(platform::joinPath(folder, "log"));
}

// A note from pc1 to pc2 (running) and pc3 (off), relayed by a server that
// is killed (SIGKILL, as kill -9) at the nth step of the relay, for every n
// until the relay ends first. Then a server starts on the same folder and
// pc2 and pc3 announce themselves: each gets the note (pc2 before the kill
// or now, maybe both), pc1 gets a receipt for each late delivery, and the
// store ends empty. A sender that got its report has a stored note behind
// it; a note killed before it was stored reached nobody and was reported to
// nobody (its sender still has it to send).
TEST(KeptNotes, AKillAtAnyStepOfARelayLosesTheNoteForNobody) {
  const Bytes body = testing::patternBytes(200'000, 9);
  const NoteFrame note = testing::makeNote(9, "pc1", "pc2;pc3", body);
  bool finished = false;
  int kills = 0;
  for (int killAt = 1; killAt <= 40 && !finished; ++killAt) {
    SCOPED_TRACE("killed at step " + std::to_string(killAt));
    quorix::testing::TempFolder disk{"qx_kept_crash"};
    const std::string serverFolder = platform::joinPath(disk.path(), "quorixdb");
    const std::string unsentFolder = platform::joinPath(serverFolder, "UnSentMsg");
    const std::string stepsFile = platform::joinPath(disk.path(), "steps");
    // pc1's and pc2's message sockets are this process's: what they got
    // before the kill stays here.
    MessageSocket pc1Before(testing::openTestListener({platform::kLoopbackAddress, 0}));
    MessageSocket pc2Before(testing::openTestListener({platform::kLoopbackAddress, 0}));
    const std::uint16_t pc1Port = pc1Before.port();
    const std::uint16_t pc2Port = pc2Before.port();
    const int ended = runInCopy([&] {
      RelayEnvironment env;
      useServerFolder(env, serverFolder);
      env.addStoppedPc("pc1");
      env.addStoppedPc("pc2");
      env.addStoppedPc("pc3");
      ServerContext& context = env.context();
      const IpAddress pc1 = env.addressOf("pc1");
      const IpAddress pc2 = env.addressOf("pc2");
      const auto others = context.relay.messageEndpoint;
      context.relay.messageEndpoint = [=](IpAddress address) {
        if (address == pc1) return platform::Ipv4Endpoint{platform::kLoopbackAddress, pc1Port};
        if (address == pc2) return platform::Ipv4Endpoint{platform::kLoopbackAddress, pc2Port};
        return others(address);
      };
      // Each step is written down before it may be the last: the steps
      // file tells what the PCs must have got.
      int steps = 0;
      context.relay.stepReached = [&](RelayStep step) {
        std::ofstream(stepsFile, std::ios::app) << static_cast<int>(step) << "\n";
        if (++steps == killAt) ::raise(SIGKILL);
      };
      (void)env.relay(testing::senderBytes(MESSAGE, note), kMessageKindNote, pc1);
    });
    ASSERT_TRUE(ended == SIGKILL || ended == 0) << ended;
    finished = ended == 0;
    kills += ended == SIGKILL;
    // What the PCs had when the server went: whole connections only, at
    // least those of the deliveries and the report the steps name.
    std::size_t deliveries = 0;
    std::size_t reports = 0;
    {
      std::ifstream in(stepsFile);
      for (int step; in >> step;) {
        deliveries += step == static_cast<int>(RelayStep::Delivered);
        reports += step == static_cast<int>(RelayStep::ReportSent);
      }
    }
    ASSERT_TRUE(quorix::testing::eventually([&] {
      return pc2Before.connections() >= deliveries && pc1Before.connections() >= reports &&
             pc1Before.connections() == pc1Before.accepted() && pc2Before.connections() == pc2Before.accepted();
    }));
    pc1Before.stop();
    pc2Before.stop();
    const Received reportBefore = receivedBy(pc1Before, 9, body);
    const Received pc2Before_ = receivedBy(pc2Before, 9, body);

    bool readable = false;
    const std::vector<MessageRecord> left = testing::readStoredNotes(unsentFolder, readable);
    ASSERT_TRUE(readable) << "the store must always open and read";
    ASSERT_LE(left.size(), 1u);
    if (left.empty()) {
      // Killed before it was kept: nobody has it, and its sender was told nothing.
      EXPECT_EQ(pc2Before_.notes, 0u);
      EXPECT_EQ(reportBefore.reports, 0u);
      EXPECT_FALSE(finished);
      continue;
    }
    EXPECT_EQ(left[0].noteId, 9u);
    EXPECT_NE(FindString(left[0].failedTo, "pc3"), -1) << left[0].failedTo;
    if (pc2Before_.notes == 0) {
      EXPECT_NE(FindString(left[0].failedTo, "pc2"), -1) << left[0].failedTo;
    }

    // The server starts again; pc2 and pc3 announce themselves.
    RelayEnvironment env;
    useServerFolder(env, serverFolder);
    MessageSocket& pc1 = env.addRunningPc("pc1");
    (void)pc1;
    MessageSocket& pc2 = env.addRunningPc("pc2");
    MessageSocket& pc3 = env.addRunningPc("pc3");
    ServerContext& context = env.context();
    ASSERT_EQ(SendUnSentMessage(context, env.addressOf("pc2")), 0u);
    ASSERT_EQ(SendUnSentMessage(context, env.addressOf("pc3")), 0u);
    ASSERT_TRUE(pc3.waitForConnections(1, 10s));
    EXPECT_EQ(receivedBy(pc3, 9, body).notes, 1u);
    const std::size_t pc2Late = FindString(left[0].failedTo, "pc2") != -1 ? 1 : 0;
    if (pc2Late != 0) {
      ASSERT_TRUE(pc2.waitForConnections(1, 10s));
    }
    EXPECT_EQ(receivedBy(pc2, 9, body).notes, pc2Late);
    EXPECT_GE(pc2Before_.notes + pc2Late, 1u) << "pc2 never got the note";
    EXPECT_EQ(env.receipts().size(), 1 + pc2Late);
    bool ok = false;
    EXPECT_TRUE(testing::readStoredNotes(unsentFolder, ok).empty());
    EXPECT_TRUE(testing::bodyFileNames(unsentFolder).empty());
  }
  EXPECT_TRUE(finished) << "the relay never got past its steps";
  // Four pieces of body, the body, the note kept, pc2 delivered, the store
  // updated, the report: every one of them was a moment of a kill.
  EXPECT_GE(kills, 9);
}

// While a PC takes its time over a note, the store holds the note for that
// PC alone: the PCs that got it are out of its record, and a kill now
// would leave it for nobody else.
TEST(KeptNotes, WhileANoteIsDeliveredTheStoreNamesOnlyThePcsStillWaiting) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  context.relay.sendTimeout = 60s;
  MessageSocket& pc1 = env.addRunningPc("pc1");
  MessageSocket& slow = env.addRunningPc("slow");
  MessageSocket& pc3 = env.addRunningPc("pc3");
  slow.hold();
  const Bytes body = testing::patternBytes(24u << 20, 4);
  std::thread relay([&] {
    EXPECT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(4, "pc1", "slow;pc3", body))), 0);
  });
  ASSERT_TRUE(slow.waitForAccepted(1, 20s));
  ASSERT_TRUE(pc3.waitForConnections(1, 20s));
  // The store is read under the server's own busy mark, between its writes:
  // it opens for one user at a time, and a write that met the test's read
  // would fail.
  EXPECT_TRUE(quorix::testing::eventually([&] {
    bool ok = false;
    std::vector<MessageRecord> notes;
    {
      std::lock_guard<std::mutex> busy(context.stores.unsent);
      notes = testing::readStoredNotes(env.unsentFolderPath(), ok);
    }
    return ok && notes.size() == 1 && notes[0].failedTo == "slow;";
  }, 90s)) << env.errorLog();
  // Its pass, should the PC announce itself meanwhile, leaves it to the relay.
  ASSERT_EQ(SendUnSentMessage(context, env.addressOf("slow")), 0u);
  EXPECT_FALSE(slow.waitForAccepted(2, 200ms));
  slow.release();
  relay.join();
  ASSERT_TRUE(slow.waitForConnections(1, 20s));
  EXPECT_EQ(receivedBy(slow, 4, body).notes, 1u);
  ASSERT_TRUE(pc1.waitForConnections(1, 20s));
  EXPECT_EQ(receivedBy(pc1, 4, body).reports, 1u);
  EXPECT_TRUE(storedNotes(env).empty());
  EXPECT_TRUE(testing::bodyFileNames(env.unsentFolderPath()).empty());
  EXPECT_TRUE(env.receipts().empty());  // nothing was late
}

// The store cannot be written (a damaged file stands in its place, which is
// never replaced): the note still reaches the PC that runs; its sender's
// report names the one that does not, and a notice tells it that PC will
// not get the note.
TEST(KeptNotes, ANoteTheStoreCannotKeepStillReachesTheRunningPcsAndItsSenderIsTold) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  MessageSocket& pc1 = env.addRunningPc("pc1");
  MessageSocket& pc2 = env.addRunningPc("pc2");
  env.addStoppedPc("pc3");
  ASSERT_TRUE(makeUnsentFolder(context).ok());
  const std::string damaged = "not a compound file";
  ASSERT_TRUE(platform::replaceFileAtomically(unsentStorePath(context),
                                              std::span<const std::uint8_t>(
                                                  reinterpret_cast<const std::uint8_t*>(damaged.data()), damaged.size()))
                  .ok());
  const Bytes body = testing::patternBytes(3000, 6);
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(6, "pc1", "pc2;pc3", body))), 0);
  ASSERT_TRUE(pc2.waitForConnections(1, 10s));
  EXPECT_EQ(receivedBy(pc2, 6, body).notes, 1u);
  ASSERT_TRUE(pc1.waitForConnections(1, 10s));
  DeliveryReport report;
  ASSERT_TRUE(testing::decodeAck(pc1.received()[0], report));
  EXPECT_EQ(report.failedTo, "pc3;");
  const std::vector<ReceiptNote> notices = env.receipts();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].subject, "Note not kept");
  EXPECT_EQ(notices[0].to, "pc1");
  EXPECT_NE(notices[0].text.find("could not be kept for \\b pc3\\b0 : the store of undelivered notes could not be "
                                 "written. They will not receive it"),
            std::string::npos)
      << notices[0].text;
  EXPECT_TRUE(testing::bodyFileNames(env.unsentFolderPath()).empty());
  std::vector<std::uint8_t> stored;
  ASSERT_TRUE(platform::readWholeFile(unsentStorePath(context), 1024, stored).ok());
  EXPECT_EQ(std::string(stored.begin(), stored.end()), damaged);
}

}  // namespace
}  // namespace quorix::server
