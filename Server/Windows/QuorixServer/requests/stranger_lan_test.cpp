// A stranger on the LAN (a PC that is neither the server nor a client)
// sending well-formed but slow or unusual requests to the real QuorixServer,
// while bystander PCs go on with their own: their requests are still
// answered and their notes still relayed, the server's memory stays small,
// and names that would break the PC lists are refused.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/descriptor_limit.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"
#include "Server/Windows/QuorixServer/testing/lan_peers.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::Socket;
using testing::Bytes;
using testing::MessageSocket;

constexpr const char* kStranger = "stranger";

using testing::kBufferFillingBody;
using testing::kLanServerPc;
using testing::millisecondsSince;
using testing::processStatusField;

class StrangerOnLan : public ::testing::Test, protected testing::LanPeers {
 protected:
  void SetUp() override {
    // The stranger's connections and the server's are all descriptors of
    // this test and its children.
    if (std::string why = testing::whyLanTestCannotRun(kDescriptorsNeeded); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    ASSERT_TRUE(buildLan({kLanServerPc, kStranger, "pc1", "pc2"}, {kStranger, "pc1", "pc2"}, why)) << why;
  }

  void TearDown() override {
    strangerSockets_.clear();
    tearDownPeers();
  }

  std::string serverFolder() const { return testing::serverDatabaseFolder(*lan_); }

  // Starts the server with its configuration file: the paths the server
  // itself writes, and the lines given.
  void startServerWith(const std::string& moreLines = "") {
    std::string why;
    ASSERT_TRUE(startServer(moreLines, why)) << why;
    ASSERT_TRUE(receive("pc1", SERVERUP, 20s)) << "no SERVERUP from the starting server";
  }

  // CLI_FINDSERVER from the PC; how long its SERVER_REPLY took, or -1 ms
  // when none came within 20 s.
  std::chrono::milliseconds announceLatency(const std::string& pc) {
    const auto start = Clock::now();
    if (!announce(pc)) return std::chrono::milliseconds(-1);
    return millisecondsSince(start);
  }

  // GETVERSION from the PC; how long the whole exchange took, or -1 ms when
  // the answer was not the version.
  std::chrono::milliseconds versionLatency(const std::string& pc) {
    const auto start = Clock::now();
    const Bytes reply = exchange(pc, codeBytes(GETVERSION));
    return reply == Bytes{0x00, 0x01} ? millisecondsSince(start) : std::chrono::milliseconds(-1);
  }

  // count connections from the stranger to the server's request port, each
  // sending head and kept open (the server may close some at once).
  void strangerConnections(std::size_t count, const Bytes& head) {
    const std::uint32_t server = serverAddress();
    std::vector<Socket> made = lan_->runIn(kStranger, [&] {
      std::vector<Socket> sockets;
      for (std::size_t i = 0; i < count; ++i) {
        Socket socket;
        if (!platform::connectTcp({server, kServerTcpPort}, 5000ms, socket).ok()) break;
        (void)platform::sendAll(socket, head.data(), head.size(), 5000ms);
        sockets.push_back(std::move(socket));
      }
      return sockets;
    });
    EXPECT_EQ(made.size(), count);
    for (Socket& socket : made) strangerSockets_.push_back(std::move(socket));
  }

  static constexpr rlim_t kDescriptorsNeeded = 6000;

  std::vector<Socket> strangerSockets_;
};

// SYSTEM_INFO announcing 65,535 items, then one empty item at a time.
Bytes trickleHead() {
  Bytes head = codeBytes(SYSTEM_INFO);
  head.push_back(0xFF);
  head.push_back(0xFF);
  return head;
}

// QUERY_REQUEST announcing a query of 1 MiB, the most a query may be.
Bytes stalledQueryHead() {
  Bytes head = codeBytes(QUERY_REQUEST);
  head.resize(6);
  storeU32(head.data() + 2, 1u << 20);
  return head;
}

TEST_F(StrangerOnLan, TrickledAndStalledRequestsAndAFrozenPcHoldUpNoBystander) {
  startServerWith();
  MessageSocket& pc1 = startClient("pc1");
  MessageSocket& pc2 = startClient("pc2");
  MessageSocket& strangerInbox = startClient(kStranger);
  strangerInbox.hold();  // takes every connection and never reads it
  ASSERT_GE(announceLatency("pc1").count(), 0);
  ASSERT_GE(announceLatency("pc2").count(), 0);
  ASSERT_GE(announceLatency(kStranger).count(), 0);

  // The stranger: a note to itself that its own PC never reads, a note
  // whose sender stops after its first lengths, then trickled inventories
  // and stalled queries, far more than its share of connections.
  Bytes toItself = testing::senderBytes(
      MESSAGE, testing::makeNote(1, kStranger, kStranger, testing::patternBytes(kBufferFillingBody, 1)));
  std::atomic<bool> sentToItself{false};
  std::thread noteToItself([&] {
    Socket socket = lan_->runIn(kStranger, [&] {
      Socket s;
      (void)platform::connectTcp({serverAddress(), kServerTcpPort}, 5000ms, s);
      return s;
    });
    (void)platform::sendAll(socket, toItself.data(), toItself.size(), 60'000ms);
    sentToItself = true;
  });
  ASSERT_TRUE(strangerInbox.waitForAccepted(1, 60s)) << "the note to the stranger never left the server";
  Bytes stalledNote = testing::frameHead(MESSAGE, 25, 10, 1'000'000);
  stalledNote.resize(10);
  strangerConnections(1, stalledNote);
  strangerConnections(60, trickleHead());
  strangerConnections(60, stalledQueryHead());
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    // One empty item on every trickling connection, every 2 s.
    const std::uint8_t empty[2] = {0, 0};
    platform::WakeSignal never;
    for (int round = 0; round < 60 && trickling; ++round) {
      for (std::size_t i = 1; i <= 60 && trickling; ++i) {
        (void)platform::sendAll(strangerSockets_[i], empty, sizeof empty, 0ms);
      }
      (void)platform::waitReadable(never.fd(), nullptr, 2000ms);
    }
  });

  // The bystanders meanwhile.
  const std::chrono::milliseconds version = versionLatency("pc1");
  const std::chrono::milliseconds discovery = announceLatency("pc1");
  const auto noteStart = Clock::now();
  EXPECT_EQ(exchange("pc1",
                                        testing::senderBytes(MESSAGE, testing::makeNote(7, "pc1", "pc2",
                                                                                       testing::patternBytes(2000, 7)))),
            Bytes{});
  const bool noteArrived = pc2.waitForConnections(1, 20s);
  const std::chrono::milliseconds noteLatency = millisecondsSince(noteStart);
  std::cout << "bystander under attack: GETVERSION " << version.count() << " ms, discovery " << discovery.count()
            << " ms, note " << noteLatency.count() << " ms\n";
  EXPECT_GE(version.count(), 0);
  EXPECT_LT(version, 10s);
  EXPECT_GE(discovery.count(), 0);
  EXPECT_LT(discovery, 10s);
  ASSERT_TRUE(noteArrived);
  EXPECT_LT(noteLatency, 10s);
  EXPECT_TRUE(pc1.waitForConnections(1, 20s)) << "no delivery report";

  // The stranger got its share of connections and no more, logged once.
  const std::string refusal = "Connections over the limit for one address closed:" + lan_->pc(kStranger).dotted + ":";
  const std::string errors = log("error.log");
  EXPECT_NE(errors.find(refusal), std::string::npos) << errors;
  EXPECT_EQ(errors.find(refusal), errors.rfind(refusal));

  trickling = false;
  trickle.join();
  strangerSockets_.clear();
  strangerInbox.release();
  noteToItself.join();
  EXPECT_TRUE(sentToItself);
  EXPECT_TRUE(server_->running());
}

TEST_F(StrangerOnLan, TwoThousandStalledQueriesKeepTheServerSmallAndDiscoveryAnswered) {
  // Every connection is served, however many come from one address.
  startServerWith("MaxConnectionsPerAddress=4096\n");
  ASSERT_GE(announceLatency("pc1").count(), 0);
  const pid_t pid = server_->pid();
  const long rssBefore = processStatusField(pid, "VmRSS");
  strangerConnections(2000, stalledQueryHead());
  // The server keeps at most half its request threads (512) for requests
  // still arriving: for each later one, the longest silent is closed.
  std::vector<int> fds;
  for (const Socket& socket : strangerSockets_) fds.push_back(socket.fd());
  std::size_t closed = 0;
  ASSERT_TRUE(eventually([&] {
    std::vector<std::size_t> ready;
    (void)platform::waitAnyReadable(fds, nullptr, 0ms, ready);
    closed = ready.size();
    return closed >= 2000 - 512;
  }, 60s)) << closed << " closed";
  EXPECT_LE(closed, 2000u - 500u) << "more closed than needed to make room";
  const long rssHeld = processStatusField(pid, "VmRSS");
  const std::chrono::milliseconds discovery = announceLatency("pc1");
  std::cout << "2,000 stalled QUERY_REQUEST connections, " << closed << " closed to make room: "
            << processStatusField(pid, "Threads") << " threads, VmRSS "
            << rssBefore / 1024 << " MiB before, " << rssHeld / 1024 << " MiB held; discovery answered in "
            << discovery.count() << " ms\n";
  EXPECT_GT(rssHeld, 0);
  EXPECT_LT(rssHeld, 100 * 1024);
  EXPECT_GE(discovery.count(), 0);
  EXPECT_LT(discovery, 10s);

  // The stranger leaves: its threads end and the memory goes back.
  strangerSockets_.clear();
  EXPECT_TRUE(eventually([&] { return processStatusField(pid, "Threads") < 100; }, 120s)) << processStatusField(pid, "Threads");
  std::cout << "after the stranger left: VmRSS " << processStatusField(pid, "VmRSS") / 1024 << " MiB\n";
  EXPECT_GE(versionLatency("pc1").count(), 0);
}

TEST_F(StrangerOnLan, AComputerNameThatWouldSplitThePcListsIsRefused) {
  startServerWith();
  ASSERT_GE(announceLatency(kStranger).count(), 0);
  const auto upload = [&](const std::string& computerName) {
    query::testing::TestMachine machine;
    machine.computerName = computerName;
    machine.ipAddress = lan_->pc(kStranger).dotted;
    machine.software = {"Editor"};
    const Bytes inventory = query::testing::BuildInventoryBuffer(machine);
    Bytes request = codeBytes(SYSTEM_INFO);
    request.insert(request.end(), inventory.begin(), inventory.end());
    return exchange(kStranger, request);
  };
  const std::string record = serverFolder() + "/db/" + kStranger;
  EXPECT_EQ(upload("pc1;pc2\nforged"), Bytes{});
  EXPECT_TRUE(eventually([&] { return log("error.log").find("Invalid system name") != std::string::npos; }, 10s));
  EXPECT_FALSE(std::filesystem::exists(record));
  EXPECT_EQ(log("error.log").find("\nforged"), std::string::npos) << "a line of its own in the log";
  EXPECT_EQ(upload("Stranger"), Bytes{});
  EXPECT_TRUE(eventually([&] { return std::filesystem::exists(record); }, 10s));

  // The PC lists hold whole names only.
  const Bytes list = exchange("pc1", codeBytes(GET_SYS_LIST));
  ASSERT_GE(list.size(), 6u);
  const std::string names(list.begin() + 6, list.end());
  EXPECT_EQ(names.find("forged"), std::string::npos) << names;
  EXPECT_NE(names.find("stranger;"), std::string::npos) << names;
}

}  // namespace
}  // namespace quorix::server
