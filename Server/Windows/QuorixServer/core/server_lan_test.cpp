// QuorixServer on the simulated LAN: the real program in one PC, test
// clients speaking the protocol from the others on the real ports.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/socket.h>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"
#include "Server/Windows/QuorixServer/testing/lan_peers.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using platform::Socket;

using testing::kLanServerPc;

class ServerOnLan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    lan_ = lan::SimulatedLan::create({kLanServerPc, "pc1", "pc2"}, why);
    ASSERT_TRUE(lan_) << why;
    // Every PC's client port listens from the start, so no broadcast is missed.
    clientPort_ = udpSocket("pc1", kClientUdpPort);
    ASSERT_TRUE(clientPort_.valid());
  }

  void TearDown() override {
    processes_.clear();
    lan_.reset();
  }

  std::string pcFolder(const std::string& pc) { return testing::lanServerFolder(*lan_, pc); }
  std::string logText(const std::string& pc, const std::string& name) { return testing::readServerLog(*lan_, name, pc); }

  // Waits (bounded) until a log of the PC holds text.
  bool logEventually(const std::string& pc, const std::string& name, const std::string& text) {
    return eventually([&] { return logText(pc, name).find(text) != std::string::npos; }, 3s, 10ms);
  }

  // Starts the server in the PC; it serves on return, unless it was told
  // not to wait (a copy that should end at once).
  lan::LanProcess* startServer(const std::string& pc, bool awaitServing = true) {
    testing::LanServerOptions options;
    options.awaitServing = awaitServing;
    std::string why;
    auto process = testing::startLanServer(*lan_, pc, why, options);
    EXPECT_TRUE(process) << why;
    processes_.push_back(std::move(process));
    return processes_.back().get();
  }

  Socket udpSocket(const std::string& pc, std::uint16_t port) {
    return lan_->runIn(pc, [port] {
      Socket socket;
      EXPECT_TRUE(platform::openDatagramSocket({platform::kAnyAddress, port}, true, socket).ok());
      return socket;
    });
  }

  Socket connectFrom(const std::string& pc) {
    const std::uint32_t server = lan_->pc(kLanServerPc).address;
    return lan_->runIn(pc, [server] {
      Socket socket;
      EXPECT_TRUE(platform::connectTcp({server, kServerTcpPort}, 3000ms, socket).ok());
      return socket;
    });
  }

  // Receives datagrams until one is exactly `code`; all of them, that one
  // last. Empty when it did not come in time.
  static std::vector<Bytes> receiveUntil(const Socket& socket, std::uint16_t code, std::chrono::milliseconds timeout,
                                         platform::Ipv4Endpoint* from = nullptr) {
    std::vector<Bytes> seen;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 ||
          platform::waitReadable(socket.fd(), nullptr, left) != platform::WaitOutcome::Readable) {
        return {};
      }
      Bytes buffer(512);
      platform::ReceivedDatagram datagram;
      if (!platform::receiveDatagram(socket, buffer, datagram).ok()) continue;
      buffer.resize(datagram.size);
      seen.push_back(buffer);
      if (buffer == codeBytes(code)) {
        if (from) *from = datagram.source;
        return seen;
      }
    }
  }

  void send(const Socket& socket, platform::Ipv4Endpoint to, const Bytes& bytes) {
    ASSERT_TRUE(platform::sendDatagram(socket, to, bytes).ok());
  }

  // A whole TCP exchange from a PC: sends request, ends its side of the
  // stream, returns every byte of the reply up to the server's close.
  Bytes exchange(const std::string& pc, const Bytes& request) {
    Socket socket = connectFrom(pc);
    if (!socket.valid()) return {0xEE};
    EXPECT_TRUE(platform::sendAll(socket, request.data(), request.size(), 3000ms).ok());
    ::shutdown(socket.fd(), SHUT_WR);
    Bytes reply;
    for (;;) {
      std::uint8_t byte = 0;
      const platform::NetStatus status = platform::receiveExact(socket, &byte, 1, 5000ms);
      if (!status.ok()) {
        EXPECT_EQ(status.code, platform::NetCode::PeerClosed) << "the server did not close the connection";
        return reply;
      }
      reply.push_back(byte);
    }
  }

  void awaitReady() {
    ASSERT_FALSE(receiveUntil(clientPort_, SERVERUP, 15s).empty()) << "no SERVERUP from the starting server";
  }

  // SIGTERM ends the server within a second, with status 0 and its Exit
  // sequence logged; the time it took is recorded as ms_from_signal_to_end.
  void expectSigtermEndsWithinASecond(lan::LanProcess& server) {
    const auto signalled = std::chrono::steady_clock::now();
    server.sendSignal(SIGTERM);
    int status = -1;
    ASSERT_TRUE(server.waitForExit(5s, status));
    const auto took = std::chrono::steady_clock::now() - signalled;
    RecordProperty("ms_from_signal_to_end",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    EXPECT_LT(took, 1000ms);
    EXPECT_EQ(status, 0);
    EXPECT_NE(logText(kLanServerPc, "server.log").find("WndProc:Server is DOWN - :"), std::string::npos);
  }

  std::unique_ptr<lan::SimulatedLan> lan_;
  std::vector<std::unique_ptr<lan::LanProcess>> processes_;
  Socket clientPort_;
};

TEST_F(ServerOnLan, AnnouncesItselfAndAnswersDiscovery) {
  startServer(kLanServerPc);
  // Start-up: CLIENT_STATUS, which a client answers over TCP at once, so the
  // server already listens; then the time broadcast (three datagrams), then SERVERUP.
  ASSERT_FALSE(receiveUntil(clientPort_, CLIENT_STATUS, 15s).empty());
  EXPECT_EQ(exchange("pc1", codeBytes(CLIENT_STATUS)), Bytes{});
  const std::vector<Bytes> startup = receiveUntil(clientPort_, SERVERUP, 15s);
  ASSERT_FALSE(startup.empty());
  const auto time = std::find(startup.begin(), startup.end(), codeBytes(SYS_TIME));
  ASSERT_NE(time, startup.end());
  ASSERT_GE(startup.end() - time, 3);
  EXPECT_EQ(time[1].size(), kSystemTimeSize);
  EXPECT_EQ(time[2].size(), kTimeZoneInformationSize);

  const std::uint32_t server = lan_->pc(kLanServerPc).address;
  // CLI_FINDSERVER broadcast from the client port: SERVER_REPLY back to it,
  // then the SYSTEM_INFO poll.
  send(clientPort_, {platform::kLimitedBroadcast, kServerUdpPort}, codeBytes(CLI_FINDSERVER));
  platform::Ipv4Endpoint from;
  ASSERT_FALSE(receiveUntil(clientPort_, SERVER_REPLY, 5s, &from).empty());
  EXPECT_EQ(from, (platform::Ipv4Endpoint{server, kServerUdpPort}));
  EXPECT_FALSE(receiveUntil(clientPort_, SYSTEM_INFO, 5s).empty());
  EXPECT_TRUE(logEventually(kLanServerPc, "client.log", "Client: 198.18.0.11: Polled for server with CLI_FINDSERVER. REPLIED."));

  // From any other port the reply goes back to that port.
  Socket ephemeral = udpSocket("pc2", 0);
  send(ephemeral, {server, kServerUdpPort}, codeBytes(CLI_FINDSERVER));
  EXPECT_FALSE(receiveUntil(ephemeral, SERVER_REPLY, 5s).empty());

  // SRV_FINDSERVER is answered at port 6502, whatever port it came from.
  Socket serverPortOfPc2 = udpSocket("pc2", kServerUdpPort);
  send(ephemeral, {platform::kLimitedBroadcast, kServerUdpPort}, codeBytes(SRV_FINDSERVER));
  EXPECT_FALSE(receiveUntil(serverPortOfPc2, SERVER_REPLY, 5s, &from).empty());
  EXPECT_EQ(from.address, server);
  EXPECT_TRUE(logEventually(kLanServerPc, "server.log", "Server: 198.18.0.12: Polled for server. REPLIED."));
}

TEST_F(ServerOnLan, AnswersRequestsAndRefusesWhatItDoesNotKnow) {
  lan::LanProcess* server = startServer(kLanServerPc);
  awaitReady();
  const std::uint32_t address = lan_->pc(kLanServerPc).address;

  EXPECT_EQ(exchange("pc1", codeBytes(GETVERSION)), (Bytes{0x00, 0x01}));
  EXPECT_TRUE(logEventually(kLanServerPc, "client.log", "PerformActionOnrequest:GETVERSION request; Client = 198.18.0.11\n:"));
  EXPECT_TRUE(logEventually(kLanServerPc, "server.log", "Sent server version to: 198.18.0.11\n:"));

  // An unknown code: no reply, the connection closed, one error line.
  EXPECT_EQ(exchange("pc1", codeBytes(0x7777)), Bytes{});
  EXPECT_TRUE(logEventually(kLanServerPc, "error.log", "\"PerformActionOnRequest\":Invalid request:198.18.0.11:0:"));

  // Datagrams of the wrong size are refused and logged, never answered.
  Socket ephemeral = udpSocket("pc1", 0);
  send(ephemeral, {address, kServerUdpPort}, {0x01, 0x10, 0x00});
  send(ephemeral, {address, kServerUdpPort}, {0x01});
  send(ephemeral, {address, kServerUdpPort}, codeBytes(0x7777));
  EXPECT_TRUE(logEventually(kLanServerPc, "error.log", "\"HandlePollRequest\":Invalid REQUEST received:198.18.0.11:"));
  EXPECT_EQ(platform::waitReadable(ephemeral.fd(), nullptr, 200ms), platform::WaitOutcome::TimedOut);
  const std::string errors = logText(kLanServerPc, "error.log");
  std::size_t refusals = 0;
  for (std::size_t at = 0; (at = errors.find("\"HandlePollRequest\":Recvfrom failed:198.18.0.11:", at)) != std::string::npos; ++at) {
    ++refusals;
  }
  EXPECT_EQ(refusals, 2u) << errors;
  EXPECT_TRUE(server->running());
}

TEST_F(ServerOnLan, SilentOrGarbageClientsNeitherBlockNorEndTheServer) {
  lan::LanProcess* server = startServer(kLanServerPc);
  awaitReady();
  // A client that connects and says nothing holds no one else up.
  Socket silent = connectFrom("pc1");
  ASSERT_TRUE(silent.valid());
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(exchange("pc2", codeBytes(GETVERSION)), (Bytes{0x00, 0x01}));
  EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);

  struct Garbage {
    const char* name;
    Bytes bytes;
    Bytes reply = {};  // what the server answers, usually nothing
  };
  std::mt19937 random(1234);
  Bytes noise(4096);
  for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
  const Garbage garbage[] = {
      {"one byte", {0x18}},
      // A query over its cap fails like any query the server cannot run.
      {"query length 4 GiB", {0x08, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}, {0x10, 0x10}},
      {"inventory of 65535 items of 65535 bytes", {0x02, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"machine name of 65535 bytes", {0x08, 0x20, 0xFF, 0xFF, 'a'}},
      // A name that would climb out of the database folder is an unknown PC.
      {"machine name that climbs out", {0x08, 0x20, 0x05, 0x00, '.', '.', '/', 'x', 'y'}, {0x08, 0x20, 0x00, 0x00}},
      {"status poll without its word", {0x03, 0x10}},
      {"noise", noise},
  };
  for (const Garbage& g : garbage) {
    SCOPED_TRACE(g.name);
    Bytes reply = exchange("pc1", g.bytes);
    EXPECT_EQ(reply, g.reply);
  }
  EXPECT_TRUE(logEventually(kLanServerPc, "error.log", "Query buffer too large"));
  EXPECT_TRUE(logEventually(kLanServerPc, "error.log", "Inventory too large"));
  EXPECT_TRUE(logEventually(kLanServerPc, "error.log", "Invalid system name"));
  EXPECT_EQ(exchange("pc2", codeBytes(GETVERSION)), (Bytes{0x00, 0x01}));
  EXPECT_TRUE(server->running());
}

TEST_F(ServerOnLan, ASecondServerEndsItself) {
  startServer(kLanServerPc);
  awaitReady();
  // Another PC: the probe finds the running server.
  lan::LanProcess* second = startServer("pc2", false);
  int status = -1;
  ASSERT_TRUE(second->waitForExit(10s, status));
  EXPECT_EQ(status, 0);
  EXPECT_NE(second->standardError().find("Quorix Server is already running at <198.18.0.10>"), std::string::npos)
      << second->standardError();
  EXPECT_TRUE(logEventually(kLanServerPc, "server.log", "Server: 198.18.0.12: Polled for server. REPLIED."));

  // The same PC: the instance lock is taken.
  lan::LanProcess* copy = startServer(kLanServerPc, false);
  ASSERT_TRUE(copy->waitForExit(10s, status));
  EXPECT_EQ(status, 0);
  EXPECT_NE(copy->standardError().find("Quorix Server is already running on this system"), std::string::npos)
      << copy->standardError();
}

// The data root is mounted read-only for the server alone (inside the PC's
// own mount namespace): the start cannot make the server's folder, says so
// on the standard error stream, and ends with the failing call's error
// number.
TEST_F(ServerOnLan, AStartThatCannotWriteItsDataFolderSaysWhyAndEnds) {
  const std::string folder = pcFolder(kLanServerPc);
  for (const char* sub : {"/sys", "/data", "/run"}) std::filesystem::create_directories(folder + sub);
  const std::vector<std::string> argv = {"sh", "-c", "mount --bind -o ro \"$1\" \"$1\" && exec \"$0\"",
                                         QUORIX_SERVER_BINARY, folder + "/data"};
  const std::vector<std::string> environment = {"QUORIX_SYSTEM_DIR=" + folder + "/sys",
                                                "QUORIX_DATA_ROOT=" + folder + "/data",
                                                "QUORIX_RUNTIME_DIR=" + folder + "/run"};
  std::unique_ptr<lan::LanProcess> server = lan_->start(kLanServerPc, argv, environment, folder);
  ASSERT_TRUE(server);
  int status = -1;
  ASSERT_TRUE(server->waitForExit(10s, status));
  EXPECT_EQ(status, EROFS);
  EXPECT_NE(server->standardError().find("QuorixServer: Unable to create directory " + folder +
                                         "/data/quorixdb (Read-only file system)"),
            std::string::npos)
      << server->standardError();
}

TEST_F(ServerOnLan, SigtermRunsTheExitSequence) {
  lan::LanProcess* server = startServer(kLanServerPc);
  awaitReady();
  server->sendSignal(SIGTERM);
  EXPECT_FALSE(receiveUntil(clientPort_, SERVERDOWN, 10s).empty());
  int status = -1;
  ASSERT_TRUE(server->waitForExit(10s, status));
  EXPECT_EQ(status, 0);
  EXPECT_NE(logText(kLanServerPc, "server.log").find("WndProc:Server is DOWN - :"), std::string::npos);
}

TEST_F(ServerOnLan, SigtermEndsTheServerWithinASecondWhileADeliveryHangs) {
  lan::LanProcess* server = startServer(kLanServerPc);
  awaitReady();
  // pc2's message socket takes connections into its queue and never reads
  // them: a delivery to it waits for as long as its send time-out allows.
  Socket silentRecipient = lan_->runIn("pc2", [] {
    Socket listener;
    EXPECT_TRUE(platform::openListener({platform::kAnyAddress, kClientTcpPort}, 5, listener).ok());
    return listener;
  });
  ASSERT_TRUE(silentRecipient.valid());
  NoteFrame note;
  note.noteId = 1;
  note.envelope.sender = "pc1";
  note.envelope.to = "pc2";
  note.body.assign(16u << 20, 'x');  // far more than the connection's buffers hold
  ByteWriter request;
  request.writeU16(MESSAGE);
  ASSERT_TRUE(encodeNoteFrame(note, EnvelopeByteOrder::SenderForm, true, request));
  Socket sender = connectFrom("pc1");
  ASSERT_TRUE(platform::sendAll(sender, request.bytes().data(), request.size(), 10s).ok());
  // The server is delivering once pc2's queue holds its connection.
  ASSERT_EQ(platform::waitReadable(silentRecipient.fd(), nullptr, 10s), platform::WaitOutcome::Readable);
  expectSigtermEndsWithinASecond(*server);
}

// A database folder of 10,000 machine records, which the server lists after
// its first walk of the network: SIGTERM while it reads them ends the server
// within a second.
TEST_F(ServerOnLan, SigtermEndsTheServerWithinASecondWhileItReadsTenThousandRecords) {
  const std::string database = pcFolder(kLanServerPc) + "/data/quorixdb/db/";
  std::filesystem::create_directories(database);
  for (int pc = 0; pc < 10'000; ++pc) {
    query::testing::TestMachine machine;
    char name[16];
    std::snprintf(name, sizeof name, "pc%05d", pc);
    machine.computerName = name;
    for (int title = 0; title < 150; ++title) {
      machine.software.push_back("Program Title Number " + std::to_string((pc * 7 + title * 13) % 2000));
    }
    const std::vector<std::uint8_t> record = query::testing::BuildMachineRecordFile(machine);
    std::ofstream(database + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
  }
  lan::LanProcess* server = startServer(kLanServerPc);
  awaitReady();
  // The reading has begun once the list holds a machine known only from its record.
  const auto listsARecord = [&] {
    const Bytes list = exchange("pc1", codeBytes(GET_SYS_LIST));
    const std::string text(list.begin(), list.end());
    return text.find("pc0") != std::string::npos;
  };
  ASSERT_TRUE(eventually(listsARecord, 30s, 1ms));
  expectSigtermEndsWithinASecond(*server);
}

}  // namespace
}  // namespace quorix::server
