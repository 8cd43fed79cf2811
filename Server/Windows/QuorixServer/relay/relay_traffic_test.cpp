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
#include "Platform/paths.h"
#include "Platform/tcp_listener.h"
#include "Platform/tcp_stream.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixServer/relay/delivery_lanes.h"
#include "Server/Windows/QuorixServer/relay/forwarding_passes.h"
#include "Server/Windows/QuorixServer/relay/store_streams.h"
#include "Server/Windows/QuorixServer/relay/unsent_records.h"
#include "Server/Windows/QuorixServer/relay/unsent_store.h"
#include "Server/Windows/QuorixServer/requests/request_handlers.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using quorix::testing::eventually;
using testing::Bytes;
using testing::DeliveredNote;
using testing::MessageSocket;
using testing::RelayEnvironment;

// Larger than a loopback connection's buffers take: its send waits until
// the PC reads.
constexpr std::size_t kBufferFillingBody = 24u << 20;

// One connection to the server side: what the test sends goes over
// loopback, and ServeMessage reads it on a thread of its own, as a request
// thread does after the code.
class ServedNote {
 public:
  explicit ServedNote(ServerContext& context) {
    platform::Socket listener = testing::openTestListener({platform::kLoopbackAddress, 0});
    platform::Ipv4Endpoint local;
    EXPECT_TRUE(listener.valid() && platform::localEndpoint(listener, local).ok());
    EXPECT_TRUE(platform::connectTcp(local, 2000ms, client_).ok());
    EXPECT_EQ(platform::waitReadable(listener.fd(), nullptr, 5000ms), platform::WaitOutcome::Readable);
    platform::Socket accepted;
    platform::Ipv4Endpoint peer;
    int error = 0;
    EXPECT_EQ(platform::acceptConnection(listener, accepted, peer, error), platform::AcceptCode::Accepted);
    server_ = std::thread([this, &context, socket = std::move(accepted), peer]() mutable {
      TcpRequest request(std::move(socket), peer.address, 20'000ms);
      ServeMessage(context, request);
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
      changed_.notify_all();
    });
  }
  ~ServedNote() {
    client_.shutdownAndClose();
    if (server_.joinable()) server_.join();
  }

  // Sends the bytes after the code (a sender's frame), on a thread of its
  // own when they may not all fit the connection's buffers.
  void send(const Bytes& bytes) { EXPECT_TRUE(platform::sendAll(client_, bytes.data(), bytes.size(), 20'000ms).ok()); }
  void close() { client_.shutdownAndClose(); }
  bool done() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
  }
  bool waitDone(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return done_; });
  }

 private:
  platform::Socket client_;
  std::thread server_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool done_ = false;
};

// A note served whole: the sender's bytes sent on a thread of its own.
struct SentNote {
  SentNote(ServerContext& context, const NoteFrame& frame) : served(context) {
    Bytes bytes = testing::senderBytes(MESSAGE, frame);
    bytes.erase(bytes.begin(), bytes.begin() + 2);  // the request thread has read the code
    sender = std::thread([this, bytes = std::move(bytes)] { served.send(bytes); });
  }
  ~SentNote() {
    if (sender.joinable()) sender.join();
  }
  ServedNote served;
  std::thread sender;
};

std::size_t notesBeingRelayed(ServerContext& context) {
  std::lock_guard<std::recursive_mutex> lock(context.locks.notes);
  return context.notes.size();
}

std::vector<MessageRecord> storedNotes(const RelayEnvironment& env) {
  std::vector<MessageRecord> notes;
  compound::Storage store;
  if (compound::openFile(platform::joinPath(env.unsentFolderPath(), "UnSentMsg"), compound::Access::read, store) !=
      compound::Result::ok) {
    return notes;
  }
  std::vector<compound::ElementInfo> elements;
  EXPECT_EQ(store.enumerate(elements), compound::Result::ok);
  for (const compound::ElementInfo& element : elements) {
    Bytes bytes;
    EXPECT_EQ(readWholeStream(store, element.name, element.size, bytes), compound::Result::ok);
    MessageRecord record;
    EXPECT_EQ(UnpackNoteRecord(record, bytes.data(), static_cast<std::uint32_t>(bytes.size())), 1);
    notes.push_back(record);
  }
  return notes;
}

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
  EXPECT_FALSE(stuck.served.done());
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
  stalled.send(head);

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
  EXPECT_EQ(context.deliveryLanes.busyLanes(), 0u);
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
