// What arrives at the real QuorixServer from a crowd PC of the LAN with 151
// addresses of its own, while bystander PCs go on with their requests:
//   - every request worker held (each with a reply its peer never reads):
//     the bystander's GETVERSION is still answered within a second, in
//     nearly every second;
//   - 453 connections, three from every address, each announcing the
//     largest query and sending all of it but its last byte: the server
//     stays small, and the bystander is served.
// Each takes much of the machine for a while, so they run as floods.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/descriptor_limit.h"
#include "Platform/testing/eventually.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"
#include "Server/Windows/QuorixServer/testing/busy_workers.h"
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

constexpr const char* kArrivalCrowdPc = "crowd";
constexpr std::size_t kCrowdAddresses = 151;
constexpr rlim_t kDescriptorsNeeded = 8192;

class ArrivalOnLan : public ::testing::Test, protected testing::LanPeers {
 protected:
  void SetUp() override {
    // The crowd's connections are descriptors of this test, and the server,
    // started from it, inherits the limit.
    if (std::string why = testing::whyLanTestCannotRun(kDescriptorsNeeded); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    ASSERT_TRUE(buildLan({testing::kLanServerPc, kArrivalCrowdPc, "pc1", "pc2"}, {"pc2"}, why)) << why;
    ASSERT_TRUE(testing::addCrowdAddresses(*lan_, kArrivalCrowdPc, kCrowdAddresses, why)) << why;
    crowd_ = std::make_unique<testing::AddressCrowd>(*lan_, kArrivalCrowdPc);
  }

  void TearDown() override {
    server_.reset();
    crowd_.reset();
    tearDownPeers();
  }

  void startServerWith(const std::string& moreLines = "") {
    std::string why;
    ASSERT_TRUE(startServer(moreLines, why)) << why;
  }

  // GETVERSION from pc1, one after another for `seconds`.
  testing::VersionSeconds versionsFor(int seconds) {
    const std::uint32_t server = serverAddress();
    return lan_->runIn("pc1", [&] { return testing::askVersionsFor(server, seconds, 2000ms); });
  }

  std::unique_ptr<testing::AddressCrowd> crowd_;
};

TEST_F(ArrivalOnLan, GetVersionIsAnsweredWhileEveryRequestWorkerIsHeld) {
  // The crowd PC may hold more connections than the server has workers.
  startServerWith("MaxConnectionsPerAddress=4096\n");
  testing::BusyWorkers busy(*lan_, testing::kLanServerPc, kArrivalCrowdPc);
  std::string why;
  ASSERT_TRUE(busy.start(why)) << why;
  // Every worker holds a reply nobody reads.
  ASSERT_TRUE(eventually([&] { return testing::processStatusField(server_->pid(), "Threads") >= 1024; }, 20s))
      << testing::processStatusField(server_->pid(), "Threads") << " threads";
  constexpr int kSeconds = 10;
  const testing::VersionSeconds versions = versionsFor(kSeconds);
  const long good = versions.goodSeconds();
  const long threads = testing::processStatusField(server_->pid(), "Threads");
  busy.stop();
  std::cout << "every request worker held by " << testing::BusyWorkers::kConnections << " replies of "
            << busy.replySize() << " bytes nobody reads (" << threads << " threads): GETVERSION answered within 1 s in "
            << good << " of " << kSeconds << " seconds [" << versions.secondsLine() << "] (" << versions.answered << " of "
            << versions.asked << " answered)\n";
  EXPECT_GE(good * 10, kSeconds * 9);
  EXPECT_NE(log("error.log").find("Every request thread busy"), std::string::npos);
  EXPECT_TRUE(server_->running());
}

TEST_F(ArrivalOnLan, QueriesHeldOneByteShortFromEveryAddressKeepTheServerSmall) {
  startServerWith();
  // pc2, announced, and its inventory, which the bystander's query finds.
  ASSERT_TRUE(announce("pc2"));
  query::testing::TestMachine machine;
  machine.computerName = "pc2";
  machine.ipAddress = lan_->pc("pc2").dotted;
  Bytes upload = codeBytes(SYSTEM_INFO);
  const Bytes inventory = query::testing::BuildInventoryBuffer(machine);
  upload.insert(upload.end(), inventory.begin(), inventory.end());
  ASSERT_EQ(exchange("pc2", upload), Bytes{});
  query::testing::TestQuery wanted;
  wanted.computerName = "pc2";
  const Bytes query = query::testing::BuildQueryBuffer(wanted);
  ByteWriter ask;
  ask.writeU16(QUERY_REQUEST);
  ask.writeU32(static_cast<std::uint32_t>(query.size()));
  ask.writeBytes(query.data(), query.size());
  const Bytes found = {0x09, 0x10, 3, 0, 'p', 'c', '2'};
  ASSERT_TRUE(eventually([&] { return exchange("pc1", ask.bytes()) == found; }, 20s));
  const pid_t pid = server_->pid();
  const long rssBefore = testing::processStatusField(pid, "VmRSS");
  constexpr std::size_t kPerAddress = 3;
  constexpr std::uint32_t kQuery = 1u << 20;
  std::atomic<std::size_t> sentWhole{0}, refused{0}, done{0};
  const std::uint32_t server = serverAddress();
  crowd_->start(kCrowdAddresses, [&](std::uint32_t local, std::size_t) {
    Bytes head(6);
    storeU16(head.data(), QUERY_REQUEST);
    storeU32(head.data() + 2, kQuery);
    const Bytes body(kQuery - 1, 0x2A);
    std::vector<Socket> sockets(kPerAddress);
    for (Socket& socket : sockets) {
      if (!platform::connectTcpFrom(local, {server, kServerTcpPort}, 10'000ms, socket).ok()) continue;
      if (platform::sendAll(socket, head.data(), head.size(), 30'000ms).ok() &&
          platform::sendAll(socket, body.data(), body.size(), 30'000ms).ok()) {
        ++sentWhole;
      } else {
        ++refused;
      }
    }
    ++done;
    (void)platform::waitReadable(crowd_->stopping().fd(), nullptr, 180'000ms);
  });
  ASSERT_TRUE(eventually([&] { return done.load() == kCrowdAddresses; }, 120s));

  // A bystander meanwhile: its version, and a query of its own.
  const long good = versionsFor(3).goodSeconds();
  const Bytes reply = exchange("pc1", ask.bytes());
  // By now the server has read whatever it took of the crowd's bytes.
  const long rss = testing::processStatusField(pid, "VmRSS");
  const long peak = testing::processStatusField(pid, "VmHWM");
  crowd_->stop();
  std::cout << kCrowdAddresses * kPerAddress << " queries of 1 MiB held one byte short from " << kCrowdAddresses
            << " addresses (" << sentWhole.load() << " sent whole, " << refused.load()
            << " refused on the way): server VmRSS " << rssBefore / 1024 << " MiB before, " << rss / 1024
            << " MiB held, peak " << peak / 1024 << " MiB; bystander's GETVERSION within 1 s in " << good
            << " of 3 seconds, its query answered with " << reply.size() << " bytes\n";
  EXPECT_GT(rss, 0);
  EXPECT_LT(rss, 200 * 1000);  // kB: under 200 MB
  EXPECT_LT(peak, 200 * 1000);
  EXPECT_GE(good, 2);
  EXPECT_EQ(reply, found) << [&] {
    std::string lines, errors = log("error.log");
    const std::string pc1 = ":" + lan_->pc("pc1").dotted + ":";
    for (std::size_t at = errors.find(pc1); at != std::string::npos && lines.size() < 2000;
         at = errors.find(pc1, at + 1)) {
      lines += errors.substr(errors.rfind('\n', at) + 1, 200) + "\n";
    }
    return lines;
  }();
  EXPECT_NE(log("error.log").find("Arriving requests hold the most memory they may"), std::string::npos);
  EXPECT_TRUE(server_->running());
}

}  // namespace
}  // namespace quorix::server
