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

// A listening, accepting server and its pool.
struct RunningServer {
  explicit RunningServer(ServerContext& context, WorkerPoolLimits limits = {}) : pool(limits), server(context, pool) {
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
    RunningServer running(context());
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
  // The relay's look-up of the recipient runs out of memory.
  context().hosts.byName = [](const std::string&, IpAddress&) -> platform::LookupStatus { throw std::bad_alloc(); };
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
