// Many notes at once: a sender that sends slowly, a PC that takes a
// connection and never reads it, and a forwarding pass stuck on such a PC
// hold up nothing but what is their own, and every PC still gets its notes
// in the order the server took them up. Notes come in through the request
// handler, as a request thread serves them.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>

#include "Common/wire_codes.h"
#include "Platform/compound/compound.h"
#include "Platform/files/paths.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "Server/Windows/QuorixServer/relay/delivery_lanes.h"
#include "Server/Windows/QuorixServer/relay/forwarding_passes.h"
#include "Server/Windows/QuorixServer/relay/store_streams.h"
#include "Server/Windows/QuorixServer/relay/unsent_records.h"
#include "Server/Windows/QuorixServer/relay/unsent_store.h"
#include "Server/Windows/QuorixServer/requests/request_handlers.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"
#include "Server/Windows/QuorixServer/testing/stored_notes.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using quorix::testing::eventually;
using testing::Bytes;
using testing::DeliveredNote;
using testing::MessageSocket;
using testing::RelayEnvironment;
using testing::storedNotes;
using testing::ServedNote;
using testing::SentNote;
using testing::kBufferFillingBody;
using testing::notesBeingRelayed;
TEST(RelayTraffic, APcThatNeverReadsHoldsUpOnlyTheNotesForItself) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  context.relay.sendTimeout = 60s;  // the stuck delivery stays stuck for the whole test
  env.addRunningPc("pc1");
  MessageSocket& frozen = env.addRunningPc("frozen");
  MessageSocket& pc2 = env.addRunningPc("pc2");
  frozen.hold();

  SentNote stuck(context, testing::makeNote(1, "pc1", "frozen", testing::patternBytes(kBufferFillingBody, 1)));
  ASSERT_TRUE(frozen.waitForAccepted(1, 20s));
  // Its delivery now waits for a PC that does not read; another PC's note goes by.
  SentNote bystander(context, testing::makeNote(2, "pc1", "pc2", testing::patternBytes(500, 2)));
  ASSERT_TRUE(pc2.waitForConnections(1, 20s));
  ASSERT_TRUE(bystander.served.waitDone(20s));
  EXPECT_FALSE(frozen.waitForConnections(1, 0ms));
  DeliveredNote delivered;
  ASSERT_TRUE(testing::decodeDeliveredNote(pc2.received()[0], delivered));
  EXPECT_EQ(delivered.noteId, 2u);

  // Once the PC reads, its note arrives whole.
  frozen.release();
  ASSERT_TRUE(stuck.served.waitDone(60s));
  ASSERT_TRUE(frozen.waitForConnections(1, 20s));
  ASSERT_TRUE(testing::decodeDeliveredNote(frozen.received()[0], delivered));
  EXPECT_EQ(delivered.body, testing::patternBytes(kBufferFillingBody, 1));
}

TEST(RelayTraffic, ASenderThatStallsHoldsUpNoOtherNote) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc1");
  MessageSocket& pc2 = env.addRunningPc("pc2");

  // A frame that stops after its note id and one length word.
  ServedNote stalled(context);
  Bytes head = testing::frameHead(MESSAGE, 25, 10, 1'000'000);
  head.erase(head.begin(), head.begin() + 2);
  head.resize(8);
  EXPECT_TRUE(stalled.send(head));

  SentNote bystander(context, testing::makeNote(3, "pc1", "pc2", testing::patternBytes(700, 3)));
  ASSERT_TRUE(pc2.waitForConnections(1, 10s));
  ASSERT_TRUE(bystander.served.waitDone(10s));
  EXPECT_FALSE(stalled.done());

  // The stalled sender leaves: its note is dropped, nobody gets it.
  stalled.close();
  ASSERT_TRUE(stalled.waitDone(20s));
  EXPECT_EQ(pc2.connections(), 1u);
  EXPECT_NE(env.errorLog().find("Unable to read control buffer length"), std::string::npos);
}

// Bodies that never end hold the room their announced lengths need in the
// store from before their first byte, until they end: a note there is then
// no room for (nor among the notes on their way, bounded smaller than it
// here) is refused at once, unread (its sender told), and
// none of it reaches the disk; once a stalled note gives up, its room is
// free.
TEST(RelayTraffic, BodiesStillArrivingHoldTheirRoomInTheStoreUntilTheyEnd) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  context.settings.update([](ServerSettings& s) {
    s.unsentStoreMaxBytes = 1'000'000;
    s.unsentStoreSenderMaxBytes = 600'000;
  });
  context.relay.notesInFlightBudget = 100'000;
  env.addRunningPc("pc1");
  MessageSocket& pc2 = env.addRunningPc("pc2");
  env.addRunningPc("pc3");
  env.addRunningPc("pc4");
  // From pc1 and pc3: 450,000 bytes announced, 100,000 sent, then nothing.
  const auto stalledNote = [&](const char* sender, std::uint32_t id) {
    auto served = std::make_unique<ServedNote>(context, env.addressOf(sender));
    Bytes bytes = testing::senderBytes(MESSAGE, testing::makeNote(id, sender, "pc2", testing::patternBytes(450'000, id)));
    bytes.erase(bytes.begin(), bytes.begin() + 2);
    bytes.resize(bytes.size() - 350'000);
    EXPECT_TRUE(served->send(bytes));
    return served;
  };
  std::unique_ptr<ServedNote> first = stalledNote("pc1", 1);
  std::unique_ptr<ServedNote> second = stalledNote("pc3", 2);
  const auto bodyFiles = [&] {
    std::size_t count = 0;
    for (const std::string& name : testing::folderEntries(env.unsentFolderPath())) {
      count += name.find_first_not_of("0123456789") == std::string::npos;
    }
    return count;
  };
  ASSERT_TRUE(eventually([&] { return bodyFiles() == 2; }, 20s));

  // pc4's note of 200,000 bytes does not fit beside them: it is refused
  // before its body (which its sender need not even begin).
  ServedNote refused(context, env.addressOf("pc4"));
  Bytes head = testing::senderBytes(MESSAGE, testing::makeNote(3, "pc4", "pc2", testing::patternBytes(200'000, 3)));
  head.erase(head.begin(), head.begin() + 2);
  head.resize(head.size() - 200'000 - 4);
  EXPECT_TRUE(refused.send(head));
  ASSERT_TRUE(refused.waitDone(20s));
  EXPECT_EQ(bodyFiles(), 2u);
  EXPECT_NE(env.errorLog().find("AddFailedMessage:Note not stored: the store of undelivered notes would pass its size"),
            std::string::npos);
  ASSERT_EQ(env.receipts().size(), 1u);
  EXPECT_EQ(env.receipts()[0].to, "pc4");
  EXPECT_FALSE(pc2.waitForConnections(1, 100ms));

  // The first sender gives up: its body goes, and so does its room.
  first->close();
  ASSERT_TRUE(first->waitDone(20s));
  ASSERT_TRUE(eventually([&] { return bodyFiles() == 1; }, 20s));
  {
    ServedNote again(context, env.addressOf("pc4"));
    Bytes bytes = testing::senderBytes(MESSAGE, testing::makeNote(4, "pc4", "pc2", testing::patternBytes(200'000, 4)));
    bytes.erase(bytes.begin(), bytes.begin() + 2);
    std::thread sender([&] { EXPECT_TRUE(again.send(bytes)); });
    ASSERT_TRUE(again.waitDone(20s));
    sender.join();
  }
  ASSERT_TRUE(pc2.waitForConnections(1, 20s));
  DeliveredNote delivered;
  ASSERT_TRUE(testing::decodeDeliveredNote(pc2.received()[0], delivered));
  EXPECT_EQ(delivered.noteId, 4u);
  second->close();
  ASSERT_TRUE(second->waitDone(20s));
}

// Four notes, each to 10,000 names: 9,900 that are no PC the server knows
// (each fails at once, without the pauses between attempts) and 100 PCs
// that are off (two attempts each, with the protocol's pauses). Each note
// runs a bounded share of the delivery threads, so a bystander's note,
// sent while they run, arrives within seconds, and the four end soon.
TEST(RelayTraffic, NotesToThousandsOfNamesLeaveTheOthersTheirDeliveries) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  context.relay.beforeAttempt = 100ms;
  env.addRunningPc("pc1");
  MessageSocket& pc2 = env.addRunningPc("pc2");
  std::string to;
  for (int i = 0; i < 10'000; ++i) {
    char name[8];
    if (i < 100) {
      std::snprintf(name, sizeof name, "d%03d", i);
      env.addStoppedPc(name);
    } else {
      std::snprintf(name, sizeof name, "x%04d", i);
    }
    to += (to.empty() ? "" : ";") + std::string(name);
  }
  std::vector<std::unique_ptr<SentNote>> crowds;
  for (std::uint32_t id = 1; id <= 4; ++id) {
    crowds.push_back(std::make_unique<SentNote>(context, testing::makeNote(id, "pc1", to, testing::patternBytes(500, id))));
  }
  ASSERT_TRUE(eventually([&] { return notesBeingRelayed(context) == 4; }, 20s));
  const auto sent = std::chrono::steady_clock::now();
  SentNote bystander(context, testing::makeNote(5, "pc1", "pc2", testing::patternBytes(500, 5)));
  ASSERT_TRUE(pc2.waitForConnections(1, 20s));
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s);
  for (auto& crowd : crowds) ASSERT_TRUE(crowd->served.waitDone(60s));
  ASSERT_TRUE(eventually([&] { return notesBeingRelayed(context) == 0; }, 60s));
  // Each crowd note waits in the store for all its 10,000 names.
  for (const MessageRecord& note : storedNotes(env)) {
    EXPECT_EQ(note.failedTo.size(), to.size() + 1);
  }
  EXPECT_TRUE(eventually([&] { return context.deliveryLanes.busyLanes() == 0; }, 20s));
}

TEST(RelayTraffic, EveryPcGetsItsNotesInTheOrderTheServerTookThemUp) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  context.relay.sendTimeout = 60s;
  env.addRunningPc("pc1");
  MessageSocket& pc2 = env.addRunningPc("pc2");
  pc2.hold();

  // The first note fills pc2's connection; the others come one after
  // another while it waits, each taken up before the next is sent.
  std::vector<std::unique_ptr<SentNote>> notes;
  notes.push_back(std::make_unique<SentNote>(
      context, testing::makeNote(1, "pc1", "pc2", testing::patternBytes(kBufferFillingBody, 1))));
  ASSERT_TRUE(pc2.waitForAccepted(1, 20s));
  constexpr std::uint32_t kNotes = 6;
  for (std::uint32_t id = 2; id <= kNotes; ++id) {
    notes.push_back(std::make_unique<SentNote>(
        context, testing::makeNote(id, "pc1", "pc3;pc2", testing::patternBytes(100 + id, id))));
    ASSERT_TRUE(eventually([&] { return notesBeingRelayed(context) == id; }, 20s)) << "note " << id;
  }
  pc2.release();
  for (auto& note : notes) ASSERT_TRUE(note->served.waitDone(60s));
  ASSERT_TRUE(pc2.waitForConnections(kNotes, 20s));
  const std::vector<Bytes> received = pc2.received();
  ASSERT_EQ(received.size(), kNotes);
  for (std::uint32_t i = 0; i < kNotes; ++i) {
    DeliveredNote delivered;
    ASSERT_TRUE(testing::decodeDeliveredNote(received[i], delivered));
    EXPECT_EQ(delivered.noteId, i + 1);
  }
  EXPECT_TRUE(eventually([&] { return context.deliveryLanes.busyLanes() == 0; }, 20s));
}

TEST(RelayTraffic, AForwardingPassKeepsNoNoteOutOfTheStoreWhileItSends) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  context.relay.sendTimeout = 60s;
  env.addRunningPc("pc1");
  env.addStoppedPc("late");
  env.addStoppedPc("pc3");
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(
                                                       1, "pc1", "late", testing::patternBytes(kBufferFillingBody, 1)))),
            0);
  MessageSocket& late = env.startPc("late");
  late.hold();
  std::atomic<std::uint32_t> passResult{1};
  std::atomic<bool> passDone{false};
  std::thread pass([&] {
    passResult = SendUnSentMessage(context, env.addressOf("late"));
    passDone = true;
  });
  ASSERT_TRUE(late.waitForAccepted(1, 20s));
  // While the pass waits for the PC, another note goes into the store.
  SentNote failing(context, testing::makeNote(2, "pc1", "pc3", testing::patternBytes(300, 2)));
  ASSERT_TRUE(failing.served.waitDone(20s));
  EXPECT_FALSE(passDone);
  EXPECT_EQ(storedNotes(env).size(), 2u);

  late.release();
  pass.join();
  EXPECT_EQ(passResult, 0u);
  ASSERT_TRUE(late.waitForConnections(1, 20s));
  // The delivered note left the store; the one stored meanwhile stays.
  const std::vector<MessageRecord> notes = storedNotes(env);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].noteId, 2u);
  EXPECT_EQ(notes[0].failedTo, "pc3;");
  EXPECT_EQ(env.receipts().size(), 1u);
}

TEST(RelayTraffic, PassesForTwoPcsOfOneNoteEachTakeOnlyTheirOwnPcOut) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  context.relay.sendTimeout = 60s;
  env.addRunningPc("pc1");
  env.addStoppedPc("pc2");
  env.addStoppedPc("pc3");
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(
                                                       5, "pc1", "pc2;pc3", testing::patternBytes(kBufferFillingBody, 5)))),
            0);
  const std::size_t bodies = testing::folderEntries(env.unsentFolderPath()).size();
  MessageSocket& pc2 = env.startPc("pc2");
  pc2.hold();
  MessageSocket& pc3 = env.startPc("pc3");
  std::atomic<std::uint32_t> pc2Result{1};
  std::thread pc2Pass([&] { pc2Result = SendUnSentMessage(context, env.addressOf("pc2")); });
  ASSERT_TRUE(pc2.waitForAccepted(1, 20s));

  // pc3's whole pass runs while pc2's still sends.
  std::atomic<std::uint32_t> pc3Result{1};
  std::atomic<bool> pc3Done{false};
  std::thread pc3Pass([&] {
    pc3Result = SendUnSentMessage(context, env.addressOf("pc3"));
    pc3Done = true;
  });
  ASSERT_TRUE(eventually([&] { return pc3Done.load(); }, 60s));
  EXPECT_EQ(pc3Result, 0u);
  ASSERT_TRUE(pc3.waitForConnections(1, 20s));
  std::vector<MessageRecord> notes = storedNotes(env);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].failedTo, "pc2;");

  pc2.release();
  pc2Pass.join();
  pc3Pass.join();
  EXPECT_EQ(pc2Result, 0u);
  ASSERT_TRUE(pc2.waitForConnections(1, 20s));
  EXPECT_TRUE(storedNotes(env).empty());
  // The body went with the note; the store file stays.
  EXPECT_EQ(testing::folderEntries(env.unsentFolderPath()).size(), bodies - 1);
  EXPECT_EQ(env.receipts().size(), 2u);
}

// A lane's deliveries go one after another in the order queued; a lane
// held up by its PC holds up no other lane, not even the other deliveries
// of the same batch; what a delivery throws reaches the batch's waiter.
TEST(DeliveryLanes, EachLaneKeepsItsOrderAndNoLaneWaitsForAnother) {
  DeliveryLanes lanes;
  std::mutex mutex;
  std::vector<std::string> sent;
  const auto record = [&](const std::string& what) {
    return [&, what] {
      std::lock_guard<std::mutex> lock(mutex);
      sent.push_back(what);
      return true;
    };
  };
  const auto sentSoFar = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return sent;
  };
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<DeliveryLanes::Job> first;
  first.push_back({"pc1", [&, released] {
                     released.wait();
                     return record("pc1 first")();
                   }});
  first.push_back({"PC2", record("pc2 first")});
  std::vector<DeliveryLanes::Job> second;
  second.push_back({"pc2", record("pc2 second")});
  second.push_back({"pc1", record("pc1 second")});
  second.push_back({"pc3", [] () -> bool { throw std::runtime_error("no memory"); }});
  const auto firstBatch = lanes.deliver(std::move(first));
  const auto secondBatch = lanes.deliver(std::move(second));
  // pc1's lane waits; pc2's goes on, in order.
  ASSERT_TRUE(eventually([&] { return sentSoFar().size() == 2; }, 20s));
  EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"pc2 first", "pc2 second"}));
  EXPECT_TRUE(eventually([&] { return lanes.busyLanes() == 1; }, 20s));
  release.set_value();
  EXPECT_EQ(firstBatch->wait(), (std::vector<bool>{true, true}));
  EXPECT_THROW(secondBatch->wait(), std::runtime_error);
  EXPECT_EQ(sentSoFar(), (std::vector<std::string>{"pc2 first", "pc2 second", "pc1 first", "pc1 second"}));
  // The lane of the delivery that threw goes on.
  EXPECT_TRUE(lanes.deliverNow("pc3", record("pc3 again")));
  EXPECT_TRUE(eventually([&] { return lanes.busyLanes() == 0; }, 20s));
}

TEST(ForwardingPasses, OneRunsAndOneWaitsPerPcAndALaterAnnouncementJoinsTheWaitingOne) {
  ForwardingPasses passes;
  const auto never = [] { return false; };
  ASSERT_TRUE(passes.begin("pc2", never));
  EXPECT_TRUE(passes.begin("pc3", never));  // another PC runs beside it
  std::atomic<int> waited{-1};
  std::thread second([&] { waited = passes.begin("pc2", never) ? 1 : 0; });
  ASSERT_TRUE(eventually([&] { return passes.active() == 3; }, 20s));
  EXPECT_FALSE(passes.begin("pc2", never));  // the waiting pass serves this one
  passes.end("pc2");
  second.join();
  EXPECT_EQ(waited, 1);
  passes.end("pc2");
  passes.end("pc3");
  EXPECT_EQ(passes.active(), 0u);
}

}  // namespace
}  // namespace quorix::server
