// Deliveries run apart from the request that brought the note: its sender's
// request ends once the note is kept, a PC that does not answer in time
// costs one time-out and not one per note (what is for it waits in the
// store until it announces itself, or its pause is over), every wait of a
// delivery ends as soon as the server begins to stop, and a note beyond its
// address's share of the notes on their way is refused at once.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixServer/core/server_timers.h"
#include "Server/Windows/QuorixServer/relay/note_reader.h"
#include "Server/Windows/QuorixServer/relay/note_relay.h"
#include "Server/Windows/QuorixServer/relay/silent_pcs.h"
#include "Server/Windows/QuorixServer/relay/unsent_store.h"
#include "Server/Windows/QuorixServer/requests/request_handlers.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"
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
using testing::SentNote;
using testing::kBufferFillingBody;
using testing::notesBeingRelayed;
using testing::storedNotes;

// The reports pc1 got, by note id.
std::map<std::uint32_t, DeliveryReport> reportsOf(const MessageSocket& pc) {
  std::map<std::uint32_t, DeliveryReport> reports;
  for (const Bytes& bytes : pc.received()) {
    DeliveryReport report;
    if (testing::decodeAck(bytes, report)) reports[report.noteId] = report;
  }
  return reports;
}

// A message socket that listens and never accepts, its queue already full:
// a connection to it is never taken.
struct NeverAccepting {
  NeverAccepting() {
    EXPECT_TRUE(platform::openListener({platform::kLoopbackAddress, 0}, 0, listener).ok());
    EXPECT_TRUE(platform::localEndpoint(listener, at).ok());
    for (platform::Socket& socket : queued) (void)platform::connectTcp(at, 200ms, socket);
  }
  platform::Socket listener;
  platform::Ipv4Endpoint at;
  platform::Socket queued[2];
};

TEST(DeliveriesApart, TheSendersRequestEndsOnceTheNoteIsKeptWhileItsDeliveryWaits) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  context.relay.sendTimeout = 60s;  // the stuck delivery stays stuck for the whole test
  MessageSocket& pc1 = env.addRunningPc("pc1");
  MessageSocket& frozen = env.addRunningPc("frozen");
  MessageSocket& pc2 = env.addRunningPc("pc2");
  frozen.hold();
  std::atomic<int> storeUpdates{0};
  context.relay.stepReached = [&](RelayStep step) { storeUpdates += step == RelayStep::StoreUpdated; };

  SentNote stuck(context, testing::makeNote(1, "pc1", "frozen;pc2", testing::patternBytes(kBufferFillingBody, 1)));
  ASSERT_TRUE(frozen.waitForAccepted(1, 20s));
  // The sender's request has ended; the note is kept, naming frozen alone
  // once pc2 has it, and its relay goes on without the request.
  ASSERT_TRUE(stuck.served.waitDone(20s));
  ASSERT_TRUE(pc2.waitForConnections(1, 20s));
  EXPECT_EQ(notesBeingRelayed(context), 1u);
  ASSERT_TRUE(eventually([&] { return storeUpdates.load() == 1; }, 20s));
  const std::vector<MessageRecord> notes = storedNotes(env);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].failedTo, "frozen;");
  EXPECT_TRUE(pc1.received().empty()) << "no report before the last delivery";

  // Once the PC reads, its note arrives whole, and the sender gets its report.
  frozen.release();
  ASSERT_TRUE(frozen.waitForConnections(1, 60s));
  DeliveredNote delivered;
  ASSERT_TRUE(testing::decodeDeliveredNote(frozen.received()[0], delivered));
  EXPECT_EQ(delivered.body, testing::patternBytes(kBufferFillingBody, 1));
  ASSERT_TRUE(pc1.waitForConnections(1, 20s));
  EXPECT_EQ(reportsOf(pc1)[1].failedTo, "");
  EXPECT_TRUE(eventually([&] { return notesBeingRelayed(context) == 0 && storedNotes(env).empty(); }, 20s));
  context.relay.stepReached = nullptr;
}

// A PC that takes the connection and never reads, or never takes it: the
// first note's delivery times out, and the notes after it fail at once
// (no new connection), each reported to its sender and kept in the store;
// when the PC announces itself (or its pause is over) it gets them all.
TEST(DeliveriesApart, APcThatDoesNotAnswerCostsOneTimeOutAndGetsItsNotesWhenItAnnouncesItself) {
  struct Case {
    const char* name;
    bool accepts;  // takes the connection, never reads
    bool announces;  // false: its pause ends instead
  } cases[] = {
      {"accepts, never reads; announces", true, true},
      {"never accepts; announces", false, true},
      {"accepts, never reads; pause over", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayEnvironment env;
    ServerContext& context = env.context();
    context.relay.connectTimeout = 300ms;
    context.relay.sendTimeout = 300ms;
    context.relay.silentPause = c.announces ? std::chrono::milliseconds(3'600'000) : std::chrono::milliseconds(0);
    MessageSocket& pc1 = env.addRunningPc("pc1");
    MessageSocket& silent = env.addRunningPc("silent");
    NeverAccepting never;
    const IpAddress silentAddress = env.addressOf("silent");
    const auto others = context.relay.messageEndpoint;
    std::function<platform::Ipv4Endpoint(IpAddress)> endpoint = [&](IpAddress address) {
      return address == silentAddress ? never.at : others(address);
    };
    if (!c.accepts) context.relay.messageEndpoint = endpoint;
    silent.hold();

    constexpr std::uint32_t kNotes = 5;
    for (std::uint32_t id = 1; id <= kNotes; ++id) {
      const std::size_t size = id == 1 ? kBufferFillingBody : 100 + id;
      ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(id, "pc1", "silent",
                                                                         testing::patternBytes(size, id)))),
                0);
    }
    // One connection, for the first note's one attempt: its address did
    // not change, so it gets no second.
    EXPECT_EQ(silent.accepted(), c.accepts ? 1u : 0u);
    EXPECT_TRUE(context.silentPcs.isSilent("SILENT"));
    ASSERT_TRUE(pc1.waitForConnections(kNotes, 20s));
    const std::map<std::uint32_t, DeliveryReport> reports = reportsOf(pc1);
    ASSERT_EQ(reports.size(), kNotes);
    for (const auto& [id, report] : reports) EXPECT_EQ(report.failedTo, "silent;") << id;
    ASSERT_EQ(storedNotes(env).size(), kNotes);
    EXPECT_NE(env.errorLog().find("No answer in time: nothing more is sent to it until it announces itself:silent "),
              std::string::npos)
        << env.errorLog();

    // The PC reads again, and announces itself (or its pause is over).
    silent.release();
    context.relay.messageEndpoint = others;
    context.relay.connectTimeout = 20s;
    context.relay.sendTimeout = 20s;
    if (c.announces) {
      PcAnnounced(context, "silent");
      ScheduleUnSentMessage(context, "silent");
    } else {
      TimerHandle(context, kMgrTimer);  // the server's 30-second timer
    }
    EXPECT_FALSE(context.silentPcs.isSilent("silent"));
    const std::size_t before = c.accepts ? 1 : 0;  // the first note's connection, ended by the server
    ASSERT_TRUE(silent.waitForConnections(before + kNotes, 30s)) << silent.connections();
    std::set<std::uint32_t> ids;
    for (const Bytes& bytes : silent.received()) {
      DeliveredNote note;
      if (testing::decodeDeliveredNote(bytes, note)) ids.insert(note.noteId);
    }
    EXPECT_EQ(ids.size(), kNotes);
    EXPECT_TRUE(eventually([&] { return context.unsentStore.forwarding.pending() == 0 && storedNotes(env).empty(); },
                           20s));
  }
}

// PENDING_NOTE from a PC that did not answer: its mark ends and its pass is
// queued; the request does not wait for the pass, whose delivery hangs.
TEST(DeliveriesApart, APendingNoteRequestQueuesThePassAndWaitsForNoDelivery) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  context.relay.connectTimeout = 300ms;
  context.relay.sendTimeout = 300ms;
  env.addRunningPc("pc1");
  MessageSocket& silent = env.addRunningPc("silent");
  silent.hold();
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(1, "pc1", "silent",
                                                                     testing::patternBytes(kBufferFillingBody, 1)))),
            0);
  ASSERT_TRUE(context.silentPcs.isSilent("silent"));
  context.relay.sendTimeout = 60s;  // the pass's delivery now hangs

  platform::Socket ours, theirs;
  ASSERT_TRUE(platform::openConnectedPair(ours, theirs).ok());
  {
    TcpRequest request(std::move(theirs), env.addressOf("silent").hostOrder(), 2000ms);
    ServePendingNote(context, request);
  }
  EXPECT_FALSE(context.silentPcs.isSilent("silent"));
  ASSERT_TRUE(silent.waitForAccepted(2, 20s)) << "no pass";
  EXPECT_EQ(context.unsentStore.forwarding.pending(), 1u) << "the pass ran on the request's thread";
  silent.release();
  // The store is read once the pass has written it.
  EXPECT_TRUE(
      eventually([&] { return context.unsentStore.forwarding.pending() == 0 && storedNotes(env).empty(); }, 60s));
}

// A delivery waiting on a PC that never reads, and the ones queued behind
// it, end as soon as the server begins to stop; the note stays kept for
// the PC.
TEST(DeliveriesApart, EveryDeliveryWaitEndsWhenTheServerBeginsToStop) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  context.relay.sendTimeout = 600s;
  context.relay.connectTimeout = 600s;
  env.addRunningPc("pc1");
  MessageSocket& frozen = env.addRunningPc("frozen");
  frozen.hold();
  NeverAccepting never;
  env.addStoppedPc("closed");
  const IpAddress closed = env.addressOf("closed");
  const auto others = context.relay.messageEndpoint;
  context.relay.messageEndpoint = [&](IpAddress address) { return address == closed ? never.at : others(address); };

  {
    SentNote note(context, testing::makeNote(1, "pc1", "frozen", testing::patternBytes(kBufferFillingBody, 1)));
    ASSERT_TRUE(note.served.waitDone(20s));
  }
  ASSERT_TRUE(frozen.waitForAccepted(1, 20s));
  {
    SentNote note(context, testing::makeNote(2, "pc1", "closed;frozen", testing::patternBytes(10, 2)));
    ASSERT_TRUE(note.served.waitDone(20s));
  }
  EXPECT_EQ(notesBeingRelayed(context), 2u);
  context.state.beginStopping();
  ASSERT_TRUE(eventually([&] { return notesBeingRelayed(context) == 0; }, 20s));
  EXPECT_TRUE(eventually([&] { return context.deliveryLanes.busyLanes() == 0; }, 20s));
  EXPECT_EQ(storedNotes(env).size(), 2u);
}

// What a note of this frame holds on its way while the store keeps it.
std::uint64_t partOnTheWay(const NoteFrame& frame) {
  const Bytes bytes = testing::senderBytes(MESSAGE, frame);
  // The code, the note id, then the envelope's and the header's lengths.
  return inFlightSize(loadU32(bytes.data() + 6), loadU32(bytes.data() + 10), 0);
}

// A lane whose PC takes nothing until the test lets it: every delivery
// queued behind it waits, and its note stays on its way.
struct HeldLane {
  HeldLane(ServerContext& context, const std::string& pc) {
    std::vector<DeliveryLanes::Job> holder;
    holder.push_back({pc, [go = go] {
                        go.wait();
                        return false;
                      }});
    holding = context.deliveryLanes.deliver(std::move(holder));
  }
  ~HeldLane() { letGo(); }
  void letGo() {
    if (!let) return;
    let = false;
    released.set_value();
    (void)holding->wait();
  }
  std::promise<void> released;
  std::shared_future<void> go = released.get_future().share();
  std::shared_ptr<DeliveryLanes::Batch> holding;
  bool let = true;
};

// The notices the server posted to the PC that say its note was refused.
std::size_t refusalsTold(RelayEnvironment& env, const std::string& pc, const std::string& why) {
  std::size_t count = 0;
  for (const ReceiptNote& notice : env.receipts()) {
    count += notice.to == pc && notice.text.find("was refused by the server: " + why) != std::string::npos;
  }
  return count;
}

constexpr const char* kInFlightReason = "the server is passing on as many notes from your PC as it may at once";

// Beyond its address's share of the notes on their way, a note is refused
// before its body is read and its sender told; its request ends at once,
// whatever the notes before it wait for. Another address still has its
// share, and once the notes before it have gone, the first has its own
// again.
TEST(DeliveriesApart, ANoteBeyondItsAddressShareIsRefusedAtOnceAndItsSenderTold) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  env.addRunningPc("pc1");
  env.addRunningPc("pc4");
  MessageSocket& busy = env.addRunningPc("busy");
  HeldLane held(context, "busy");
  const auto note = [&](std::uint32_t id, const char* sender) {
    return testing::makeNote(id, sender, "busy", testing::patternBytes(100, id));
  };
  const std::uint64_t part = partOnTheWay(note(1, "pc1"));
  // Alone, an address has half the bound: one note and a half.
  context.relay.notesInFlightBudget = part * 7 / 2;
  const auto relay = [&](std::uint32_t id, const char* sender) {
    return env.relay(testing::senderBytes(MESSAGE, note(id, sender)), kMessageKindNote, env.addressOf(sender), false);
  };

  EXPECT_EQ(relay(1, "pc1"), 0);
  EXPECT_EQ(relay(2, "pc1"), 1);
  EXPECT_EQ(refusalsTold(env, "pc1", kInFlightReason), 1u);
  EXPECT_NE(env.errorLog().find("Note not read: the notes on their way from this address take their share"),
            std::string::npos);
  EXPECT_EQ(notesBeingRelayed(context), 1u);
  // pc4 has its own share beside pc1's.
  EXPECT_EQ(relay(3, "pc4"), 0);
  EXPECT_EQ(context.notesInFlight.held(), 2 * part);

  // The PC reads: the notes go, and so do their parts.
  held.letGo();
  ASSERT_TRUE(busy.waitForConnections(2, 20s));
  ASSERT_TRUE(eventually([&] { return context.notesInFlight.held() == 0; }, 20s));
  EXPECT_EQ(relay(4, "pc1"), 0);
  ASSERT_TRUE(busy.waitForConnections(3, 20s));
  EXPECT_TRUE(eventually([&] { return notesBeingRelayed(context) == 0 && storedNotes(env).empty(); }, 20s));
}

// A crowd of addresses whose notes wait on their way holds its shares, so
// another PC still has room for its own: its note is taken and arrives
// while theirs wait, and the crowd's notes beyond their shares are
// refused.
TEST(DeliveriesApart, ACrowdOfAddressesLeavesAnotherPcItsShareOfTheNotesOnTheirWay) {
  RelayEnvironment env;
  ServerContext& context = env.context();
  const std::vector<std::string> crowd = {"pc4", "pc5", "pc6", "pc7", "pc8"};
  for (const std::string& pc : crowd) env.addRunningPc(pc);
  env.addRunningPc("pc1");
  MessageSocket& pc2 = env.addRunningPc("pc2");
  env.addRunningPc("busy");
  HeldLane held(context, "busy");
  const std::uint64_t part = partOnTheWay(testing::makeNote(1, "pc4", "busy", {}));
  // Five addresses in turn: each has room for two notes once all five hold
  // some (a sixth of the bound), not for three.
  context.relay.notesInFlightBudget = part * 14;
  std::uint32_t id = 100;
  std::size_t taken = 0;
  std::size_t refused = 0;
  for (int round = 0; round < 3; ++round) {
    for (const std::string& pc : crowd) {
      ++id;
      const int result = env.relay(testing::senderBytes(MESSAGE, testing::makeNote(id, pc, "busy", {})),
                                   kMessageKindNote, env.addressOf(pc), false);
      (result == 0 ? taken : refused) += 1;
    }
  }
  EXPECT_EQ(taken, 10u);
  EXPECT_EQ(refused, 5u);

  // pc1's note to pc2 is taken, and arrives while the crowd's notes wait.
  const Bytes body = testing::patternBytes(2000, 1);
  EXPECT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(1, "pc1", "pc2", body)), kMessageKindNote,
                      env.addressOf("pc1"), false),
            0);
  ASSERT_TRUE(pc2.waitForConnections(1, 20s));
  DeliveredNote delivered;
  ASSERT_TRUE(testing::decodeDeliveredNote(pc2.received()[0], delivered));
  EXPECT_EQ(delivered.body, body);
  EXPECT_TRUE(eventually([&] { return notesBeingRelayed(context) == 10; }, 20s));
  EXPECT_EQ(refusalsTold(env, "pc1", kInFlightReason), 0u);
}

}  // namespace
}  // namespace quorix::server
