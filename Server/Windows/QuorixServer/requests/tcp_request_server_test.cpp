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
#include "Platform/tcp_stream.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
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
