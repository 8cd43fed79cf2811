// The TCP request server on a loopback port of its own, served by a worker
// pool of its own: concurrency, slow clients and what stop() leaves behind.
#include "Server/Windows/QuorixServer/requests/tcp_request_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <sys/socket.h>
#include <thread>
#include <vector>

#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_stream.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/requests/status_desk.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using platform::Socket;

// How long a request thread waits for a client that sends nothing.
constexpr std::chrono::milliseconds kReceiveTimeout = 20'000ms;

// A connection that sends the first `count` bytes of a GETVERSION code
// and then nothing more.
Socket stalledClient(std::uint16_t port, std::size_t count) {
  Socket socket;
  EXPECT_TRUE(platform::connectTcp({platform::kLoopbackAddress, port}, 2000ms, socket).ok());
  std::uint8_t code[2];
  storeU16(code, GETVERSION);
  if (count > 0) {
    EXPECT_TRUE(platform::sendAll(socket, code, count, 2000ms).ok());
  }
  return socket;
}

// One GETVERSION request: exactly the two version bytes come back, then the
// server closes the connection.
::testing::AssertionResult getVersion(std::uint16_t port) {
  Socket socket;
  if (!platform::connectTcp({platform::kLoopbackAddress, port}, 2000ms, socket).ok()) {
    return ::testing::AssertionFailure() << "connect failed";
  }
  std::uint8_t code[2];
  storeU16(code, GETVERSION);
  if (!platform::sendAll(socket, code, 2, 2000ms).ok()) return ::testing::AssertionFailure() << "send failed";
  std::uint8_t reply[3] = {};
  std::size_t received = 0;
  const platform::NetStatus status = platform::receiveExact(socket, reply, sizeof reply, 3000ms, &received);
  if (status.code != platform::NetCode::PeerClosed || received != 2 || reply[0] != 0x00 || reply[1] != 0x01) {
    return ::testing::AssertionFailure() << "received " << received << " bytes, status "
                                         << static_cast<int>(status.code);
  }
  return ::testing::AssertionSuccess();
}

// True when the server ended the connection (end of stream or reset).
bool endedByServer(const Socket& socket) {
  std::uint8_t byte = 0;
  const platform::NetStatus status = platform::receiveExact(socket, &byte, 1, 3000ms);
  return status.code != platform::NetCode::TimedOut && !status.ok();
}

// A listening, accepting server and its pool; limitLoopback subjects the
// test's own address to the per-address limit.
struct RunningServer {
  explicit RunningServer(ServerContext& context, WorkerPoolLimits limits = {}, bool limitLoopback = false)
      : pool(limits), server(context, pool) {
    server.limitOwnAddresses(limitLoopback);
    server.open();
    server.start();
  }
  void stop() {
    server.stop();
    pool.stop();
  }
  std::uint16_t port() const { return server.port(); }

  WorkerPool pool;
  TcpRequestServer server;
};

class TcpRequestServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.useLogFolder();
    context().state.markReady();
    ServerEndpoints& endpoints = context().endpoints;
    endpoints.bindAddress = platform::kLoopbackAddress;
    endpoints.tcpPort = 0;
    endpoints.receiveTimeout = kReceiveTimeout;
  }

  ServerContext& context() { return folder_.context(); }

  ServerTestFolder folder_;
};

TEST_F(TcpRequestServerTest, ManyConcurrentClientsAreAllServedEachOnAConnectionOfItsOwn) {
  RunningServer running(context());
  constexpr int kClients = 64;
  constexpr int kRequestsEach = 10;
  std::atomic<int> served{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&] {
      for (int r = 0; r < kRequestsEach; ++r) {
        if (getVersion(running.port())) ++served;
      }
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(served.load(), kClients * kRequestsEach);
  EXPECT_GE(running.pool.threadCount(), 2u);
  running.stop();
  EXPECT_EQ(running.pool.threadCount(), 0u);
}

TEST_F(TcpRequestServerTest, StalledClientsNeitherDelayTheNextRequestNorStopTheStop) {
  RunningServer running(context(), {.maxThreads = 64, .reserveThreads = 1, .sourceWaiters = 1, .idleTime = 10'000ms});
  // Each holds a request thread until the receive time-out: half of them
  // send nothing, half stop in the middle of the code.
  std::vector<Socket> stalled;
  for (std::size_t i = 0; i < 8; ++i) stalled.push_back(stalledClient(running.port(), i % 2));
  ASSERT_TRUE(eventually([&] { return running.pool.threadCount() > stalled.size(); }));
  EXPECT_TRUE(getVersion(running.port()));
  EXPECT_TRUE(getVersion(running.port()));

  const auto before = std::chrono::steady_clock::now();
  running.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, kReceiveTimeout / 2);
  for (const Socket& socket : stalled) EXPECT_TRUE(endedByServer(socket));
  EXPECT_EQ(running.pool.threadCount(), 0u);
}

TEST_F(TcpRequestServerTest, StopLeavesNoThreadNoDescriptorAndNoListener) {
  {
    // The first requests open the log files, which stay open for the next.
    RunningServer warmUp(context());
    ASSERT_TRUE(getVersion(warmUp.port()));
    warmUp.stop();
  }
  const std::size_t threadsBefore = entriesOf("/proc/self/task");
  const std::size_t descriptorsBefore = entriesOf("/proc/self/fd");
  std::uint16_t port = 0;
  {
    RunningServer running(context(), {.sourceWaiters = 2});
    port = running.port();
    std::vector<Socket> stalled;
    for (int i = 0; i < 3; ++i) stalled.push_back(stalledClient(port, 0));
    ASSERT_TRUE(eventually([&] { return running.pool.threadCount() > stalled.size(); }));
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i) clients.emplace_back([&] { EXPECT_TRUE(getVersion(port)); });
    for (std::thread& client : clients) client.join();
    // The threads done with a request wait in accept() again, several at
    // once; stop() must wake them all.
    ASSERT_TRUE(eventually([&] { return running.pool.sourceWaiterCount() == 2; }));
    running.stop();
    for (const Socket& socket : stalled) EXPECT_TRUE(endedByServer(socket));
  }
  EXPECT_EQ(entriesOf("/proc/self/task"), threadsBefore);
  EXPECT_EQ(entriesOf("/proc/self/fd"), descriptorsBefore);
  Socket late;
  EXPECT_EQ(platform::connectTcp({platform::kLoopbackAddress, port}, 1000ms, late).error, ECONNREFUSED);
}

// A peer that sends its request a little at a time is held to a floor of
// average rate, not served a time-out per piece: SYSTEM_INFO announcing
// 65,535 items and sending one empty item every 100 ms is closed once it
// has waited its time-out at that crawl.
TEST_F(TcpRequestServerTest, ATrickledRequestEndsOnceItHasCrawledForItsTimeOut) {
  constexpr std::chrono::milliseconds kTimeout = 1500ms;
  context().endpoints.receiveTimeout = kTimeout;
  RunningServer running(context());
  Socket socket;
  ASSERT_TRUE(platform::connectTcp({platform::kLoopbackAddress, running.port()}, 2000ms, socket).ok());
  std::uint8_t head[4];
  storeU16(head, SYSTEM_INFO);
  storeU16(head + 2, 0xFFFF);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(platform::sendAll(socket, head, sizeof head, 2000ms).ok());
  bool ended = false;
  // At most 200 items, 20 s: far past the time-out, well short of 65,535 items.
  for (int item = 0; item < 200 && !ended; ++item) {
    const std::uint8_t empty[2] = {0, 0};
    ended = !platform::sendAll(socket, empty, sizeof empty, 2000ms).ok() ||
            platform::waitReadable(socket.fd(), nullptr, 100ms) == platform::WaitOutcome::Readable;
  }
  EXPECT_TRUE(ended) << "the server still reads the trickle";
  EXPECT_GE(std::chrono::steady_clock::now() - start, kTimeout);
  EXPECT_TRUE(endedByServer(socket));
  EXPECT_TRUE(getVersion(running.port()));
  running.stop();
}

// An address gets its share of connections at once; the next ones are
// closed as soon as they are accepted, logged once per run, and its
// requests are served again once its connections ended.
TEST_F(TcpRequestServerTest, ConnectionsOverAnAddressesShareAreClosedAtOnceAndLoggedOnce) {
  context().settings.update([](ServerSettings& s) { s.maxConnectionsPerAddress = 3; });
  RunningServer running(context(), {}, true);
  const std::string errors = folder_ / "logs/error.log";
  const std::string refusal = "\"HandleRequest\":Connections over the limit for one address closed:127.0.0.1:0:";
  for (int run = 1; run <= 2; ++run) {
    // The server counts a connection until after it has closed it: the
    // last run's request may still be counted when its reply has come.
    ASSERT_TRUE(eventually([&] { return running.server.connectionsFrom(platform::kLoopbackAddress) == 0; }, 20'000ms));
    std::vector<Socket> stalled;
    for (int i = 0; i < 3; ++i) stalled.push_back(stalledClient(running.port(), 1));
    for (int i = 0; i < 4; ++i) {
      Socket extra = stalledClient(running.port(), 1);
      EXPECT_TRUE(endedByServer(extra)) << "run " << run << ", extra connection " << i;
    }
    EXPECT_FALSE(getVersion(running.port()));
    std::size_t lines = 0;
    const std::string text = readText(errors);
    for (std::size_t at = text.find(refusal); at != std::string::npos; at = text.find(refusal, at + 1)) ++lines;
    EXPECT_EQ(lines, static_cast<std::size_t>(run)) << text;
    // The stalled ones leave; once all have ended the address is served again.
    stalled.clear();
    EXPECT_TRUE(eventually([&] { return running.server.connectionsFrom(platform::kLoopbackAddress) == 0; }, 20'000ms));
    EXPECT_TRUE(getVersion(running.port()));
  }
  running.stop();
}

// Connections still arriving are bounded over all addresses: once the
// bound is reached, each newcomer makes the one that has gone longest
// without a byte close, so stalled connections never keep a request out.
TEST_F(TcpRequestServerTest, StalledConnectionsOverTheBoundMakeRoomOldestSilentFirst) {
  constexpr std::size_t kBound = 4;
  RunningServer running(context(), {.maxThreads = 64, .reserveThreads = 1, .sourceWaiters = 1, .idleTime = 10'000ms});
  running.server.limitArriving(kBound);
  EXPECT_EQ(running.server.arrivingLimit(), kBound);
  // The first ones send nothing; then the first of them a query's code and
  // part of its length, which the server reads (its request line shows it).
  std::vector<Socket> first;
  for (std::size_t i = 0; i < kBound; ++i) {
    first.push_back(stalledClient(running.port(), 0));
    ASSERT_TRUE(eventually([&] { return running.server.arrivingCount() == i + 1; })) << i;
  }
  const std::uint8_t queryHead[3] = {static_cast<std::uint8_t>(QUERY_REQUEST & 0xFF),
                                     static_cast<std::uint8_t>(QUERY_REQUEST >> 8), 0x10};
  ASSERT_TRUE(platform::sendAll(first[0], queryHead, sizeof queryHead, 2000ms).ok());
  ASSERT_TRUE(eventually([&] {
    return readText(folder_ / "logs/client.log").find("QUERY_REQUEST request; Client = 127.0.0.1") != std::string::npos;
  }));
  // Three newcomers: the ones silent since they came make room, in the
  // order they came; the one that sent bytes later stays.
  std::vector<Socket> newcomers;
  for (std::size_t i = 1; i <= 3; ++i) {
    newcomers.push_back(stalledClient(running.port(), 0));
    EXPECT_TRUE(endedByServer(first[i])) << "stalled connection " << i;
    EXPECT_TRUE(eventually([&] { return running.server.arrivingEvictions() == i; })) << i;
  }
  EXPECT_LE(running.server.arrivingCount(), kBound);
  // A bystander still gets its answer (should it have to wait for its code,
  // the query, silent longer than the newcomers, makes room for it).
  EXPECT_TRUE(getVersion(running.port()));
  EXPECT_LE(running.server.arrivingCount(), kBound);
  // The newest stay.
  for (const Socket& socket : newcomers) {
    std::uint8_t byte = 0;
    EXPECT_EQ(platform::receiveExact(socket, &byte, 1, 100ms).code, platform::NetCode::TimedOut);
  }
  const std::string errors = readText(folder_ / "logs/error.log");
  EXPECT_NE(errors.find("\"HandleRequest\":Silent connection closed to make room for a new one:127.0.0.1:0:"),
            std::string::npos)
      << errors;
  running.stop();
}

// A connection from one of the loopback addresses (127.0.0.x) that sends
// bytes and keeps its side open.
Socket connectionFrom(std::uint32_t local, std::uint16_t port, const std::vector<std::uint8_t>& bytes) {
  Socket socket;
  EXPECT_TRUE(platform::connectTcpFrom(local, {platform::kLoopbackAddress, port}, 2000ms, socket).ok());
  if (!bytes.empty()) {
    EXPECT_TRUE(platform::sendAll(socket, bytes.data(), bytes.size(), 2000ms).ok());
  }
  return socket;
}

// The whole reply to a request whose side stays open: what came before the
// server closed the connection (nothing when it stayed silent for 3 s).
std::vector<std::uint8_t> replyUntilClosed(const Socket& socket) {
  std::vector<std::uint8_t> reply;
  std::uint8_t byte = 0;
  while (platform::receiveExact(socket, &byte, 1, 3000ms).ok()) reply.push_back(byte);
  return reply;
}

std::vector<std::uint8_t> codeOnly(std::uint16_t code) {
  std::vector<std::uint8_t> bytes(2);
  storeU16(bytes.data(), code);
  return bytes;
}

// Every worker held by a request still arriving: the desk answers what
// needs no wait at once, queues the rest for the next free worker, and a
// crowd of silent connections at the desk keeps nobody out.
TEST_F(TcpRequestServerTest, WhileEveryWorkerIsBusyStatusRequestsAreAnsweredAndTheRestWaitTheirTurn) {
  constexpr std::size_t kWorkers = 4;
  RunningServer running(context(), {.maxThreads = kWorkers, .reserveThreads = 1, .sourceWaiters = 1, .idleTime = 10'000ms});
  running.server.limitArriving(1000);
  std::vector<Socket> holding;
  for (std::size_t i = 0; i < kWorkers; ++i) holding.push_back(stalledClient(running.port(), 1));
  ASSERT_TRUE(eventually([&] { return running.server.arrivingCount() == kWorkers && running.pool.sourceStarved(); }));

  EXPECT_TRUE(getVersion(running.port()));
  // A STATUS_POLL answer, and a code closed without action.
  Socket poll = connectionFrom(platform::kLoopbackAddress, running.port(), {0x03, 0x10, 0x04, 0x10});
  EXPECT_TRUE(replyUntilClosed(poll).empty());
  Socket nothing = connectionFrom(platform::kLoopbackAddress, running.port(), codeOnly(REFRESH_MACHINE_STATUS));
  EXPECT_TRUE(replyUntilClosed(nothing).empty());
  EXPECT_EQ(running.server.desk().servedAtOnce(), 3u);

  // The system list needs a worker: it waits for one.
  Socket list = connectionFrom(platform::kLoopbackAddress, running.port(), codeOnly(GET_SYS_LIST));
  ASSERT_TRUE(eventually([&] { return running.server.desk().handedOn() == 1; }));
  // A crowd of silent connections, more than the desk keeps at once.
  std::vector<Socket> silent;
  for (std::size_t i = 0; i < StatusDesk::kMaxWaiting + 20; ++i) silent.push_back(stalledClient(running.port(), 0));
  EXPECT_TRUE(getVersion(running.port()));
  std::uint8_t byte = 0;
  EXPECT_EQ(platform::receiveExact(list, &byte, 1, 200ms).code, platform::NetCode::TimedOut);
  holding.front().close();  // a worker comes free
  const std::vector<std::uint8_t> reply = replyUntilClosed(list);
  ASSERT_GE(reply.size(), 6u);
  EXPECT_EQ(loadU16(reply.data()), GET_SYS_LIST);
  EXPECT_NE(readText(folder_ / "logs/error.log").find("Every request thread busy"), std::string::npos);
  running.stop();
}

// Once the queue for the workers is full, one more makes room by address:
// a crowd that filled it loses its oldest request to another PC's, and its
// own newcomers close its own oldest; the other PC's request is served.
TEST_F(TcpRequestServerTest, AFullQueueMakesRoomByAddressAndAnotherPcsRequestIsServed) {
  constexpr std::size_t kWorkers = 2;
  constexpr std::uint32_t kCrowd = 0x7F000003, kHonest = 0x7F000002;
  RunningServer running(context(), {.maxThreads = kWorkers, .reserveThreads = 1, .sourceWaiters = 1, .idleTime = 10'000ms});
  running.server.limitArriving(1000);
  std::vector<Socket> holding;
  for (std::size_t i = 0; i < kWorkers; ++i) holding.push_back(stalledClient(running.port(), 1));
  ASSERT_TRUE(eventually([&] { return running.server.arrivingCount() == kWorkers && running.pool.sourceStarved(); }));
  std::vector<Socket> queued;
  for (std::size_t i = 0; i < StatusDesk::kMaxQueued; ++i) {
    queued.push_back(connectionFrom(kCrowd, running.port(), codeOnly(GET_SYS_LIST)));
  }
  ASSERT_TRUE(eventually([&] { return running.server.desk().handedOn() == StatusDesk::kMaxQueued; }));
  Socket honest = connectionFrom(kHonest, running.port(), codeOnly(GET_SYS_LIST));
  EXPECT_TRUE(endedByServer(queued[0])) << "the crowd's oldest request stayed";
  Socket more = connectionFrom(kCrowd, running.port(), codeOnly(GET_SYS_LIST));
  EXPECT_TRUE(endedByServer(queued[1])) << "the crowd's newcomer closed none of its own";
  EXPECT_TRUE(eventually([&] { return running.server.desk().handedOn() == StatusDesk::kMaxQueued + 2; }));
  EXPECT_TRUE(getVersion(running.port()));
  EXPECT_NE(readText(folder_ / "logs/error.log").find("Request closed: every request thread busy"), std::string::npos);
  // The workers come free: the honest PC's request is answered in its turn.
  holding.clear();
  queued.clear();
  more.close();
  const std::vector<std::uint8_t> reply = replyUntilClosed(honest);
  ASSERT_GE(reply.size(), 6u);
  EXPECT_EQ(loadU16(reply.data()), GET_SYS_LIST);
  running.stop();
}

// The arriving bound shared by address: a crowded address makes room among
// its own connections, and another address's upload that has gone silent
// longest stays.
TEST_F(TcpRequestServerTest, ACrowdedAddressMakesRoomAmongItsOwnAndALoneUploadStays) {
  constexpr std::size_t kBound = 4;
  constexpr std::uint32_t kUploader = 0x7F000002, kCrowd = 0x7F000003;
  RunningServer running(context(), {.maxThreads = 64, .reserveThreads = 1, .sourceWaiters = 1, .idleTime = 10'000ms});
  running.server.limitArriving(kBound);
  // The upload: a note's code and the first bytes of its frame, then a pause.
  Socket upload = connectionFrom(kUploader, running.port(), {0x05, 0x10, 0x01});
  ASSERT_TRUE(eventually([&] { return running.server.arrivingCount() == 1; }));
  std::vector<Socket> crowd;
  for (std::size_t i = 1; i < kBound; ++i) {
    crowd.push_back(connectionFrom(kCrowd, running.port(), {}));
    ASSERT_TRUE(eventually([&] { return running.server.arrivingCount() == i + 1; })) << i;
  }
  for (std::size_t i = 1; i <= 3; ++i) {
    crowd.push_back(connectionFrom(kCrowd, running.port(), {}));
    EXPECT_TRUE(endedByServer(crowd[i - 1])) << "crowd connection " << i - 1;
    EXPECT_TRUE(eventually([&] { return running.server.arrivingEvictions() == i; })) << i;
  }
  std::uint8_t byte = 0;
  EXPECT_EQ(platform::receiveExact(upload, &byte, 1, 100ms).code, platform::NetCode::TimedOut) << "the upload was closed";
  running.stop();
}

// Requests still arriving hold no more memory over all connections than the
// budget allows beyond each one's allowance: a query whose buffer would go
// past it is refused (QUERY_FAILED), what it held goes back, and a
// bystander's small query is served meanwhile.
TEST_F(TcpRequestServerTest, QueriesPastTheArrivalBudgetAreRefusedAndSmallOnesServed) {
  constexpr std::size_t kBudget = 1u << 20, kAllowance = 64u << 10, kSent = 700u << 10;
  RunningServer running(context());
  running.server.arrivalBudget().setBound(kBudget, kAllowance);
  const auto queryHead = [](std::uint32_t length) {
    std::vector<std::uint8_t> head(6);
    storeU16(head.data(), QUERY_REQUEST);
    storeU32(head.data() + 2, length);
    return head;
  };
  // Each announces 1 MiB and sends 700 KiB of it.
  std::vector<std::uint8_t> partial = queryHead(1u << 20);
  partial.resize(partial.size() + kSent, 0x41);
  Socket first = connectionFrom(platform::kLoopbackAddress, running.port(), partial);
  ASSERT_TRUE(eventually([&] { return running.server.arrivalBudget().reserved() >= kSent - kAllowance; }));
  Socket second = connectionFrom(platform::kLoopbackAddress, running.port(), partial);
  EXPECT_EQ(replyUntilClosed(second), codeOnly(QUERY_FAILED));
  EXPECT_LE(running.server.arrivalBudget().reserved(), kBudget);
  EXPECT_EQ(running.server.arrivalBudget().refusals(), 1u);
  // The bystander: a small query, refused by the query library (no
  // database) but read whole and answered.
  std::vector<std::uint8_t> small = queryHead(16);
  small.resize(small.size() + 16, 0);
  Socket bystander = connectionFrom(platform::kLoopbackAddress, running.port(), small);
  EXPECT_FALSE(replyUntilClosed(bystander).empty());
  // The first leaves: its reservation goes back.
  first.close();
  EXPECT_TRUE(eventually([&] { return running.server.arrivalBudget().reserved() == 0; }));
  const std::string errors = readText(folder_ / "logs/error.log");
  EXPECT_NE(errors.find("Arriving requests hold the most memory they may: request closed"), std::string::npos) << errors;
  running.stop();
}

TEST_F(TcpRequestServerTest, AServerStoppedBeforeItStartedClosesItsListener) {
  WorkerPool pool;
  TcpRequestServer server(context(), pool);
  server.open();
  const std::uint16_t port = server.port();
  ASSERT_NE(port, 0);
  server.stop();
  server.stop();  // a second stop changes nothing
  Socket late;
  EXPECT_EQ(platform::connectTcp({platform::kLoopbackAddress, port}, 1000ms, late).error, ECONNREFUSED);
  pool.stop();
  EXPECT_EQ(pool.threadCount(), 0u);
}

TEST_F(TcpRequestServerTest, AHandlerThatThrowsIsLoggedWithItsCodeAndTheServerServesOn) {
  // The relay's look at the store's free space runs out of memory.
  context().relay.diskSpace = [](const std::string&) -> std::optional<DiskSpace> { throw std::bad_alloc(); };
  RunningServer running(context());
  NoteFrame note;
  note.noteId = 7;
  note.envelope.to = "pc2";
  note.body = {'b'};
  ByteWriter request;
  request.writeU16(MESSAGE);
  ASSERT_TRUE(encodeNoteFrame(note, EnvelopeByteOrder::SenderForm, true, request));
  Socket socket;
  ASSERT_TRUE(platform::connectTcp({platform::kLoopbackAddress, running.port()}, 2000ms, socket).ok());
  ASSERT_TRUE(platform::sendAll(socket, request.bytes().data(), request.size(), 2000ms).ok());
  EXPECT_TRUE(endedByServer(socket));
  const std::string errors = folder_ / "logs/error.log";
  EXPECT_TRUE(eventually([&] {
    return readText(errors).find("Request 0x1005 abandoned: std::bad_alloc:127.0.0.1:") != std::string::npos;
  })) << readText(errors);
  EXPECT_TRUE(context().notes.empty());
  EXPECT_TRUE(getVersion(running.port()));
  running.stop();
}

}  // namespace
}  // namespace quorix::server
