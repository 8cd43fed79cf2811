// What arrives at the real QuorixServer from a crowd PC of the LAN with 151
// addresses of its own, while bystander PCs go on with their requests:
//   - every request worker held (each with a reply its peer never reads):
//     the bystander's GETVERSION is still answered within a second, in
//     nearly every second;
//   - 453 connections, three from every address, each announcing the
//     largest query and sending all of it but its last byte: the server
//     stays small, and the bystander is served.
// Each takes much of the machine for a while, so they run alone.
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
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::Socket;
using testing::Bytes;

constexpr const char* kServerPc = "qxsrv";
constexpr const char* kCrowdPc = "crowd";
constexpr std::size_t kCrowdAddresses = 151;
constexpr std::uint32_t kFirstCrowdAddress = 0xC6120064;  // 198.18.0.100 .. 198.18.0.250
constexpr rlim_t kDescriptorsNeeded = 8192;

// A field of /proc/<pid>/status as a number ("VmRSS" in kB, "Threads"); -1
// when it cannot be read.
long processField(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

class ArrivalOnLan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    // The crowd's connections are descriptors of this test, and the server,
    // started from it, inherits the limit.
    if (std::string why = quorix::testing::allowDescriptors(kDescriptorsNeeded); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    lan_ = lan::SimulatedLan::create({kServerPc, kCrowdPc, "pc1", "pc2"}, why);
    ASSERT_TRUE(lan_) << why;
    const std::string batch = lan_->workFolder() + "/crowd-addresses";
    {
      std::ofstream out(batch);
      for (std::size_t i = 0; i < kCrowdAddresses; ++i) {
        out << "addr add " << platform::formatDotted(crowdAddress(i)) << "/24 dev eth0\n";
      }
    }
    std::string output;
    ASSERT_EQ(lan::runCommand({"ip", "-n", lan_->pc(kCrowdPc).netns, "-batch", batch}, &output), 0) << output;
    serverAddress_ = lan_->pc(kServerPc).address;
  }

  void TearDown() override {
    stop_.raise();
    server_.reset();
    for (std::thread& thread : crowd_) thread.join();
    crowd_.clear();
    lan_.reset();
  }

  static std::uint32_t crowdAddress(std::size_t i) { return kFirstCrowdAddress + static_cast<std::uint32_t>(i); }

  void startServer(const std::string& moreLines = "") {
    const std::string sys = testing::lanServerFolder(*lan_, kServerPc) + "/sys";
    std::filesystem::create_directories(sys);
    writeText(sys + "/qxserver.conf",
              "LogPath=c:\\quorixdb\\log\n\nDatabasePath=c:\\quorixdb\\db\\\n\nQuorixdatabasePath=c:\\quorixdb\n\n" +
                  moreLines);
    std::string why;
    server_ = testing::startLanServer(*lan_, kServerPc, why);
    ASSERT_TRUE(server_) << why;
  }

  std::string log(const std::string& name) const {
    return readText(testing::lanServerFolder(*lan_, kServerPc) + "/data/quorixdb/log/" + name);
  }

  // GETVERSION from pc1, one after another for `seconds`: in how many of
  // the seconds one was answered within a second.
  long secondsAnswered(int seconds, std::size_t& asked, std::size_t& answered) {
    std::vector<bool> good(static_cast<std::size_t>(seconds), false);
    lan_->runIn("pc1", [&] {
      const auto start = Clock::now();
      for (;;) {
        const auto sent = Clock::now();
        if (sent - start >= std::chrono::seconds(seconds)) break;
        ++asked;
        Socket socket;
        Bytes reply;
        if (platform::connectTcp({serverAddress_, kServerTcpPort}, 2000ms, socket).ok()) {
          const Bytes code = codeBytes(GETVERSION);
          (void)platform::sendAll(socket, code.data(), code.size(), 2000ms);
          std::uint8_t byte = 0;
          while (platform::receiveExact(socket, &byte, 1, 2000ms).ok()) reply.push_back(byte);
        }
        const auto done = Clock::now();
        if (reply != Bytes{0x00, 0x01}) continue;
        ++answered;
        const auto second = std::chrono::duration_cast<std::chrono::seconds>(done - start).count();
        if (done - sent <= 1000ms && second < seconds) good[static_cast<std::size_t>(second)] = true;
      }
    });
    return std::count(good.begin(), good.end(), true);
  }

  // Starts one thread per crowd address in the crowd PC; each runs body(its
  // address) until stop_ is raised.
  void startCrowd(std::function<void(std::uint32_t)> body) {
    const std::string netns = lan_->pc(kCrowdPc).netns;
    for (std::size_t i = 0; i < kCrowdAddresses; ++i) {
      crowd_.emplace_back([netns, body, address = crowdAddress(i)] {
        if (lan::SimulatedLan::enterNetworkNamespace(netns)) body(address);
      });
    }
  }

  std::unique_ptr<lan::SimulatedLan> lan_;
  std::unique_ptr<lan::LanProcess> server_;
  std::uint32_t serverAddress_ = 0;
  platform::WakeSignal stop_;
  std::vector<std::thread> crowd_;
};

TEST_F(ArrivalOnLan, GetVersionIsAnsweredWhileEveryRequestWorkerIsHeld) {
  // The crowd PC may hold more connections than the server has workers.
  startServer("MaxConnectionsPerAddress=4096\n");
  testing::BusyWorkers busy(*lan_, kServerPc, kCrowdPc);
  std::string why;
  ASSERT_TRUE(busy.start(why)) << why;
  // Every worker holds a reply nobody reads.
  ASSERT_TRUE(eventually([&] { return processField(server_->pid(), "Threads") >= 1024; }, 20s))
      << processField(server_->pid(), "Threads") << " threads";
  constexpr int kSeconds = 10;
  std::size_t asked = 0, answered = 0;
  const long good = secondsAnswered(kSeconds, asked, answered);
  const long threads = processField(server_->pid(), "Threads");
  busy.stop();
  std::cout << "every request worker held by " << testing::BusyWorkers::kConnections << " replies of "
            << busy.replySize() << " bytes nobody reads (" << threads << " threads): GETVERSION answered within 1 s in "
            << good << " of " << kSeconds << " seconds (" << answered << " of " << asked << " answered)\n";
  EXPECT_GE(good * 10, kSeconds * 9);
  EXPECT_NE(log("error.log").find("Every request thread busy"), std::string::npos);
  EXPECT_TRUE(server_->running());
}

TEST_F(ArrivalOnLan, QueriesHeldOneByteShortFromEveryAddressKeepTheServerSmall) {
  startServer();
  // pc2, announced, and its inventory, which the bystander's query finds.
  {
    Socket port = testing::openClientPort(*lan_, "pc2");
    ASSERT_TRUE(platform::sendDatagram(port, {serverAddress_, kServerUdpPort}, codeBytes(CLI_FINDSERVER)).ok());
    ASSERT_TRUE(testing::receiveCode(port, SERVER_REPLY, 20s));
  }
  query::testing::MachineSpec machine;
  machine.computerName = "pc2";
  machine.ipAddress = lan_->pc("pc2").dotted;
  Bytes upload = codeBytes(SYSTEM_INFO);
  const Bytes inventory = query::testing::BuildInventoryBuffer(machine);
  upload.insert(upload.end(), inventory.begin(), inventory.end());
  ASSERT_EQ(testing::exchangeWithServer(*lan_, kServerPc, "pc2", upload), Bytes{});
  query::testing::QuerySpec spec;
  spec.computerName = "pc2";
  const Bytes query = query::testing::BuildQueryBuffer(spec);
  ByteWriter ask;
  ask.writeU16(QUERY_REQUEST);
  ask.writeU32(static_cast<std::uint32_t>(query.size()));
  ask.writeBytes(query.data(), query.size());
  const Bytes found = {0x09, 0x10, 3, 0, 'p', 'c', '2'};
  ASSERT_TRUE(eventually([&] { return testing::exchangeWithServer(*lan_, kServerPc, "pc1", ask.bytes()) == found; }, 20s));
  const pid_t pid = server_->pid();
  const long rssBefore = processField(pid, "VmRSS");
  constexpr std::size_t kPerAddress = 3;
  constexpr std::uint32_t kQuery = 1u << 20;
  std::atomic<std::size_t> sentWhole{0}, refused{0}, done{0};
  startCrowd([&](std::uint32_t local) {
    Bytes head(6);
    storeU16(head.data(), QUERY_REQUEST);
    storeU32(head.data() + 2, kQuery);
    const Bytes body(kQuery - 1, 0x2A);
    std::vector<Socket> sockets(kPerAddress);
    for (Socket& socket : sockets) {
      if (!platform::connectTcpFrom(local, {serverAddress_, kServerTcpPort}, 10'000ms, socket).ok()) continue;
      if (platform::sendAll(socket, head.data(), head.size(), 30'000ms).ok() &&
          platform::sendAll(socket, body.data(), body.size(), 30'000ms).ok()) {
        ++sentWhole;
      } else {
        ++refused;
      }
    }
    ++done;
    (void)platform::waitReadable(stop_.fd(), nullptr, 180'000ms);
  });
  ASSERT_TRUE(eventually([&] { return done.load() == kCrowdAddresses; }, 120s));

  // A bystander meanwhile: its version, and a query of its own.
  std::size_t asked = 0, answered = 0;
  const long good = secondsAnswered(3, asked, answered);
  const Bytes reply = testing::exchangeWithServer(*lan_, kServerPc, "pc1", ask.bytes());
  // By now the server has read whatever it took of the crowd's bytes.
  const long rss = processField(pid, "VmRSS");
  const long peak = processField(pid, "VmHWM");
  stop_.raise();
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
