// A whole server inside the test process, on loopback ports of its own; its
// broadcasts go to 127.0.0.1 and a client port the test listens on.
#include "Server/Windows/QuorixServer/core/server_core.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "Common/byte_codec.h"
#include "Common/time_layouts.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/core/program_end.h"
#include "Server/Windows/QuorixServer/testing/loopback_server.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"
#include "Server/Windows/QuorixServer/core/tray_icon.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/requests/udp_request_server.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using platform::Socket;

// The next datagram within the time-out; empty when none came.
Bytes nextDatagram(const Socket& socket, std::chrono::milliseconds timeout, platform::Ipv4Endpoint* from = nullptr) {
  if (platform::waitReadable(socket.fd(), nullptr, timeout) != platform::WaitOutcome::Readable) return {};
  Bytes buffer(512);
  platform::ReceivedDatagram datagram;
  if (!platform::receiveDatagram(socket, buffer, datagram).ok()) return {};
  buffer.resize(datagram.size);
  if (from) *from = datagram.source;
  return buffer;
}

Socket loopbackDatagramSocket(std::uint32_t address = platform::kLoopbackAddress, std::uint16_t port = 0) {
  Socket socket;
  EXPECT_TRUE(platform::openDatagramSocket({address, port}, false, socket).ok());
  return socket;
}

std::uint16_t portOf(const Socket& socket) {
  platform::Ipv4Endpoint local;
  EXPECT_TRUE(platform::localEndpoint(socket, local).ok());
  return local.port;
}

const TimeZoneInformation kFakeZone = [] {
  TimeZoneInformation zone;
  zone.bias = -60;
  setZoneName(zone.standardName, "CET");
  return zone;
}();

class ServerInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.context().clock = &clock_;
    folder_.context().tray = &tray_;
    ASSERT_EQ(server_.start(), StartOutcome::Ready);
    logs_ = folder_.context().settings.current().logPath;
  }

  void TearDown() override {
    server_.stop();
  }

  Bytes exchange(const Bytes& request, bool endStream = true) {
    Socket socket;
    EXPECT_TRUE(platform::connectTcp({platform::kLoopbackAddress, server_.tcpPort()}, 2000ms, socket).ok());
    EXPECT_TRUE(platform::sendAll(socket, request.data(), request.size(), 2000ms).ok());
    if (endStream) ::shutdown(socket.fd(), SHUT_WR);
    Bytes reply;
    for (;;) {
      std::uint8_t byte = 0;
      const platform::NetStatus status = platform::receiveExact(socket, &byte, 1, 3000ms);
      if (!status.ok()) {
        EXPECT_EQ(status.code, platform::NetCode::PeerClosed);
        return reply;
      }
      reply.push_back(byte);
    }
  }

  std::string log(const char* name) { return readText(logs_ + name); }

  ServerTestFolder folder_;
  platform::FakeClock clock_{1711845000, 3600, kFakeZone};
  HeadlessTray tray_;
  testing::LoopbackServer server_{folder_.context(), {.receiveTimeout = 500ms}};
  const Socket& clientPort_ = server_.clientPort();
  std::string logs_;
};

TEST_F(ServerInProcess, StartUpListensBeforeItCallsTheClientsAndEndsReady) {
  // CLIENT_STATUS, the time broadcast, SERVERUP, then CLIENT_STATUS once
  // more for the clients that take the server back on its SERVERUP.
  EXPECT_EQ(nextDatagram(clientPort_, 2000ms), codeBytes(CLIENT_STATUS));
  EXPECT_EQ(nextDatagram(clientPort_, 2000ms), codeBytes(SYS_TIME));
  const Bytes time = nextDatagram(clientPort_, 2000ms);
  const Bytes zone = nextDatagram(clientPort_, 2000ms);
  EXPECT_EQ(nextDatagram(clientPort_, 2000ms), codeBytes(SERVERUP));
  EXPECT_EQ(nextDatagram(clientPort_, 2000ms), codeBytes(CLIENT_STATUS));
  ByteReader timeReader(time), zoneReader(zone);
  SystemTime sent;
  TimeZoneInformation sentZone;
  ASSERT_EQ(readSystemTime(timeReader, sent), DecodeError::None);
  ASSERT_EQ(readTimeZoneInformation(zoneReader, sentZone), DecodeError::None);
  EXPECT_TRUE(timeReader.atEnd());
  EXPECT_TRUE(zoneReader.atEnd());
  EXPECT_EQ(sent, clock_.localTime());
  EXPECT_EQ(sentZone, kFakeZone);

  EXPECT_NE(log("server.log").find("StartServer:Server is UP - :"), std::string::npos);
  EXPECT_EQ(tray_.tip(), kTipReady);
  EXPECT_EQ(tray_.icon(), kIconReady);
  EXPECT_EQ(logs_, folder_ / "data/quorixdb/log/");
}

TEST_F(ServerInProcess, GetVersionIsAnsweredWithTwoBytesAndTheConnectionClosed) {
  EXPECT_EQ(exchange(codeBytes(GETVERSION), false), (Bytes{0x00, 0x01}));
  EXPECT_NE(log("client.log").find("PerformActionOnrequest:GETVERSION request; Client = 127.0.0.1\n:"),
            std::string::npos);
  EXPECT_NE(log("server.log").find("PerformActionOnRequest:Sent server version to: 127.0.0.1\n:"), std::string::npos);
}

struct SilentCode {
  const char* name;
  Bytes request;
  const char* errorLine;  // expected in error.log; null for none
};

const SilentCode kSilentCodes[] = {
    {"CopyExecute", {0x12, 0x10, 9, 9, 9, 9}, nullptr},
    {"CopyExecuteAck", {0x13, 0x10}, nullptr},
    {"RefreshMachineStatus", {0x10, 0x20}, nullptr},
    {"Reserved2003", {0x03, 0x20}, nullptr},
    {"Reserved2011", {0x11, 0x20}, nullptr},
    {"Unknown", {0x77, 0x77}, "\"PerformActionOnRequest\":Invalid request:127.0.0.1:0:"},
    {"HalfACode", {0x18}, nullptr},
    {"NoteWithoutItsFrame", {0x05, 0x10}, "\"ReadDataToMessageRecord\":Unable to read message ID:127.0.0.1:"},
    {"InventoryOver64K", {0x02, 0x10, 0x02, 0x00, 0xFF, 0xFF}, "\"PerformActionOnRequest\":Inventory too large:"},
    {"InventoryCutShort", {0x02, 0x10, 0x02, 0x00, 0x03, 0x00, 'a'}, "\"PerformActionOnRequest\":Unable to read buffer length:"},
    {"StatusPollWithWrongWord", {0x03, 0x10, 0x05, 0x10}, "\"PerformActionOnRequest\":Invalid message received from client:"},
};

class ServerSilentCodes : public ServerInProcess, public ::testing::WithParamInterface<SilentCode> {};

TEST_P(ServerSilentCodes, AreClosedWithoutAReply) {
  EXPECT_EQ(exchange(GetParam().request), Bytes{});
  // The reply is no bytes; the log line is written before the close.
  if (GetParam().errorLine) {
    EXPECT_NE(log("error.log").find(GetParam().errorLine), std::string::npos) << log("error.log");
  }
  EXPECT_EQ(exchange(codeBytes(GETVERSION)), (Bytes{0x00, 0x01}));
}

INSTANTIATE_TEST_SUITE_P(Codes, ServerSilentCodes, ::testing::ValuesIn(kSilentCodes),
                         [](const auto& info) { return std::string(info.param.name); });

// A query the server cannot read whole is answered QUERY_FAILED, so the
// client shows a failed query rather than a network fault.
const SilentCode kUnreadableQueries[] = {
    {"QueryOverCap", {0x08, 0x10, 0x01, 0x00, 0x10, 0x00}, "\"QuorixQueryDatabase\":Query buffer too large:127.0.0.1:"},
    {"QueryCutShort", {0x08, 0x10, 0x10, 0x00, 0x00, 0x00, 1, 2}, "\"QuorixQueryDatabase\":Unable to read query record:"},
    {"QueryLengthCutShort", {0x08, 0x10, 0x10, 0x00},
     "\"QuorixQueryDatabase\":Unable to read query buffer length:"},
};

class ServerUnreadableQueries : public ServerInProcess, public ::testing::WithParamInterface<SilentCode> {};

TEST_P(ServerUnreadableQueries, AreAnsweredQueryFailed) {
  EXPECT_EQ(exchange(GetParam().request), (Bytes{0x10, 0x10}));
  EXPECT_NE(log("error.log").find(GetParam().errorLine), std::string::npos) << log("error.log");
  EXPECT_NE(log("error.log").find("\"PerformActionOnRequest\":Unable to perform query:127.0.0.1:"), std::string::npos)
      << log("error.log");
  EXPECT_EQ(exchange(codeBytes(GETVERSION)), (Bytes{0x00, 0x01}));
}

INSTANTIATE_TEST_SUITE_P(Codes, ServerUnreadableQueries, ::testing::ValuesIn(kUnreadableQueries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerInProcess, GetSystemListIsAnsweredWithTheListedNames) {
  InsertToSystemList(folder_.context(), "PC1", {IpAddress::fromHostOrder(0x0A000002)}, CLIENT_ALIVE);
  EXPECT_EQ(exchange(codeBytes(GET_SYS_LIST)), (Bytes{0x28, 0x10, 0x04, 0x00, 0x00, 0x00, 'p', 'c', '1', ';'}));
  EXPECT_NE(log("server.log").find("PerformActionOnRequest:System List has sent: 127.0.0.1\n:"), std::string::npos);
}

TEST_F(ServerInProcess, ASilentClientIsDroppedAfterTheTimeOutAndBlocksNoOne) {
  Socket silent;
  ASSERT_TRUE(platform::connectTcp({platform::kLoopbackAddress, server_.tcpPort()}, 2000ms, silent).ok());
  EXPECT_EQ(exchange(codeBytes(GETVERSION)), (Bytes{0x00, 0x01}));
  std::uint8_t byte = 0;
  const platform::NetStatus status = platform::receiveExact(silent, &byte, 1, 3000ms);
  EXPECT_EQ(status.code, platform::NetCode::PeerClosed);  // the server gave up on it
}

TEST_F(ServerInProcess, DiscoveryIsAnsweredToTheSenderAndWrongSizesAreRefused) {
  ASSERT_EQ(nextDatagram(clientPort_, 2000ms).size(), 2u);  // drain the start-up broadcasts
  while (!nextDatagram(clientPort_, 50ms).empty()) {
  }
  Socket client = loopbackDatagramSocket();
  const platform::Ipv4Endpoint server{platform::kLoopbackAddress, server_.udpPort()};
  ASSERT_TRUE(platform::sendDatagram(client, server, codeBytes(CLI_FINDSERVER)).ok());
  platform::Ipv4Endpoint from;
  EXPECT_EQ(nextDatagram(client, 2000ms, &from), codeBytes(SERVER_REPLY));
  EXPECT_EQ(from, server);
  // Then the inventory poll, to the clients' port of the sender's address.
  EXPECT_EQ(nextDatagram(clientPort_, 2000ms), codeBytes(SYSTEM_INFO));

  for (const Bytes& wrong : {Bytes{0x01}, Bytes{0x01, 0x10, 0x00}, Bytes(600, 0x01)}) {
    ASSERT_TRUE(platform::sendDatagram(client, server, wrong).ok());
  }
  ASSERT_TRUE(platform::sendDatagram(client, server, codeBytes(0x7777)).ok());
  eventually([&] { return log("error.log").find("Invalid REQUEST received") != std::string::npos; }, 2s);
  const std::string errors = log("error.log");
  EXPECT_NE(errors.find("\"HandlePollRequest\":Invalid REQUEST received:127.0.0.1:0:"), std::string::npos);
  std::size_t refusals = 0;
  for (std::size_t at = errors.find("\"HandlePollRequest\":Recvfrom failed:127.0.0.1:"); at != std::string::npos;
       at = errors.find("\"HandlePollRequest\":Recvfrom failed:127.0.0.1:", at + 1)) {
    ++refusals;
  }
  EXPECT_EQ(refusals, 3u);
  EXPECT_TRUE(nextDatagram(client, 100ms).empty());
}

TEST_F(ServerInProcess, TheExitSequenceAnnouncesTheEndAndLeavesNothingBehind) {
  const std::size_t threadsWhileServing = entriesOf("/proc/self/task");
  EXPECT_EQ(exchange(codeBytes(GETVERSION)), (Bytes{0x00, 0x01}));
  while (!nextDatagram(clientPort_, 50ms).empty()) {
  }
  const std::uint16_t port = server_.tcpPort();
  server_.core().RunExitSequence();
  EXPECT_EQ(nextDatagram(clientPort_, 2000ms), codeBytes(SERVERDOWN));
  EXPECT_NE(log("server.log").find("WndProc:Server is DOWN - :"), std::string::npos);
  EXPECT_FALSE(tray_.shown());
  Socket socket;
  EXPECT_EQ(platform::connectTcp({platform::kLoopbackAddress, port}, 1000ms, socket).error, ECONNREFUSED);
  // Only the test's own thread is left.
  EXPECT_LT(entriesOf("/proc/self/task"), threadsWhileServing);
  EXPECT_EQ(entriesOf("/proc/self/task"), 3u);  // ".", ".." and this thread
}

// A start that must not go on ends without a word: no server.log line and
// no SERVERDOWN; the icon goes and every thread is told to stop. Threads
// that end in time call the deadline off.
TEST_F(ServerInProcess, AnEndWithoutAnnouncementSaysNothing) {
  while (!nextDatagram(clientPort_, 50ms).empty()) {
  }
  std::atomic<bool> ended{false};
  {
    ProgramEnd end(folder_.context(), server_.core(), 10s, [&] { ended = true; });
    end.begin(ProgramEnd::Announce::No);
    end.begin(ProgramEnd::Announce::Yes);  // the first call decided
    EXPECT_TRUE(folder_.context().state.stopping());
    EXPECT_FALSE(tray_.shown());
    server_.core().stop();
    end.finished();
  }
  EXPECT_FALSE(ended.load());
  EXPECT_TRUE(nextDatagram(clientPort_, 200ms).empty());
  EXPECT_EQ(log("server.log").find("Server is DOWN"), std::string::npos);
}

// Whatever has not ended when the grace time is up ends with the process.
TEST(ProgramEnd, WhatDoesNotEndInTimeEndsWithTheProcess) {
  ServerTestFolder folder;
  ServerCore core(folder.context(), ServerOptions{});
  std::mutex mutex;
  std::condition_variable changed;
  int ends = 0;
  ProgramEnd end(folder.context(), core, 10ms, [&] {
    std::lock_guard<std::mutex> lock(mutex);
    ++ends;
    changed.notify_all();
  });
  end.armDeadline();
  end.armDeadline();  // one deadline, from the first order
  std::unique_lock<std::mutex> lock(mutex);
  EXPECT_TRUE(changed.wait_for(lock, 10s, [&] { return ends > 0; }));
  lock.unlock();
  end.finished();
  EXPECT_EQ(ends, 1);
}

TEST(UdpRequestServer, OnlyServerProbesAreAnsweredBeforeTheServerIsReady) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  // The test listens at 127.0.0.1:P, the server at 127.0.0.2:P, so that the
  // answer to SRV_FINDSERVER, which always goes to port P, reaches the test.
  Socket tester = loopbackDatagramSocket();
  ServerEndpoints& endpoints = context.endpoints;
  endpoints.bindAddress = platform::kLoopbackAddress + 1;
  endpoints.udpPort = portOf(tester);
  WorkerPool pool;
  UdpRequestServer udp(context, pool);
  udp.start();
  const platform::Ipv4Endpoint server{endpoints.bindAddress, endpoints.udpPort};

  ASSERT_TRUE(platform::sendDatagram(tester, server, codeBytes(CLI_FINDSERVER)).ok());
  ASSERT_TRUE(platform::sendDatagram(tester, server, codeBytes(API_FINDSERVER)).ok());
  ASSERT_TRUE(platform::sendDatagram(tester, server, codeBytes(SRV_FINDSERVER)).ok());
  platform::Ipv4Endpoint from;
  EXPECT_EQ(nextDatagram(tester, 2000ms, &from), codeBytes(SERVER_REPLY));
  EXPECT_EQ(from, server);
  EXPECT_TRUE(nextDatagram(tester, 200ms).empty());  // the other two were dropped

  context.state.markReady();
  ASSERT_TRUE(platform::sendDatagram(tester, server, codeBytes(API_FINDSERVER)).ok());
  EXPECT_EQ(nextDatagram(tester, 2000ms), codeBytes(API_SERVER_REPLY));
  udp.stop();
  pool.stop();
}

}  // namespace
}  // namespace quorix::server
