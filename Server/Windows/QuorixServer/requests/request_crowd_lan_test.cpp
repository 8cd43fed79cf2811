// Crowds on the LAN: one PC with 151 addresses of its own against the real
// QuorixServer, while a bystander PC goes on with its requests.
//   - 16 stalled connections from every address (2,416, the most the
//     server takes from them), each opened again as soon as the server
//     closes it: the bystander's GETVERSION is answered within a second in
//     nearly every second, its note is delivered within seconds, and the
//     server stays small.
//   - every address guessing the administrator password as fast as it is
//     answered: few wrong answers in all, and the right password answered
//     at once.
// Both take much of the machine for a few seconds, so they run alone.
#include <gtest/gtest.h>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

#include "Common/administrator_account.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/descriptor_limit.h"
#include "Platform/testing/eventually.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/licences/password_file.h"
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
using quorix::testing::eventually;

constexpr const char* kServerPc = "qxsrv";
constexpr const char* kCrowdPc = "crowd";
constexpr std::size_t kCrowdAddresses = 151;
constexpr std::size_t kConnectionsPerAddress = 16;  // the server's default share of one address
constexpr std::uint32_t kFirstCrowdAddress = 0xC6120064;  // 198.18.0.100 .. 198.18.0.250
constexpr rlim_t kDescriptorsNeeded = 8192;

// A field of /proc/<pid>/status as a number ("VmRSS" in kB); -1 when it
// cannot be read.
long statusField(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

Bytes loginBytes(const std::string& hash) {
  ByteWriter out;
  out.writeU16(VALIDATE_PASSWORD);
  EXPECT_TRUE(out.writeString16(kAdministratorUserName));
  EXPECT_TRUE(out.writeString16(hash));
  return out.take();
}

// One request from the calling thread (in some PC's namespace) from a local
// address: sends it, ends its side, returns the whole reply ({0xEE} when
// it could not connect).
Bytes exchangeFrom(std::uint32_t local, std::uint32_t server, const Bytes& request,
                   std::chrono::milliseconds timeout = 5000ms) {
  Socket socket;
  if (!platform::connectTcpFrom(local, {server, kServerTcpPort}, timeout, socket).ok()) return {0xEE};
  (void)platform::sendAll(socket, request.data(), request.size(), timeout);
  platform::shutdownSending(socket);
  Bytes reply;
  std::uint8_t byte = 0;
  while (platform::receiveExact(socket, &byte, 1, timeout).ok()) reply.push_back(byte);
  return reply;
}

class CrowdOnLan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    // The crowd's connections are descriptors of this test, and the
    // server, started from it, inherits the limit.
    if (std::string why = quorix::testing::allowDescriptors(kDescriptorsNeeded); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    lan_ = lan::SimulatedLan::create({kServerPc, kCrowdPc, "pc1", "pc2"}, why);
    ASSERT_TRUE(lan_) << why;
    // The crowd PC's addresses, all on its one link.
    const std::string batch = lan_->workFolder() + "/crowd-addresses";
    {
      std::ofstream out(batch);
      for (std::size_t i = 0; i < kCrowdAddresses; ++i) {
        out << "addr add " << platform::formatDotted(crowdAddress(i)) << "/24 dev eth0\n";
      }
    }
    std::string output;
    ASSERT_EQ(lan::runCommand({"ip", "-n", lan_->pc(kCrowdPc).netns, "-batch", batch}, &output), 0) << output;
    for (const char* pc : {"pc1", "pc2"}) {
      datagrams_[pc] = testing::openClientPort(*lan_, pc);
      ASSERT_TRUE(datagrams_[pc].valid());
    }
    const std::string sys = testing::lanServerFolder(*lan_, kServerPc) + "/sys";
    std::filesystem::create_directories(sys);
    writeText(sys + "/qxserver.conf",
              "LogPath=c:\\quorixdb\\log\n\nDatabasePath=c:\\quorixdb\\db\\\n\nQuorixdatabasePath=c:\\quorixdb\n\n");
    server_ = testing::startLanServer(*lan_, kServerPc, why);
    ASSERT_TRUE(server_) << why;
    serverAddress_ = lan_->pc(kServerPc).address;
  }

  void TearDown() override {
    // The server first: requests of the crowd still waiting for it end.
    stop_.raise();
    server_.reset();
    stopCrowd();
    for (auto& [name, socket] : clients_) socket->stop();
    lan_.reset();
  }

  static std::uint32_t crowdAddress(std::size_t i) { return kFirstCrowdAddress + static_cast<std::uint32_t>(i); }

  std::string log(const std::string& name) const {
    return readText(testing::lanServerFolder(*lan_, kServerPc) + "/data/quorixdb/log/" + name);
  }

  // CLI_FINDSERVER from the PC; true when SERVER_REPLY came.
  bool announce(const std::string& pc) {
    const Socket& socket = datagrams_.at(pc);
    if (!platform::sendDatagram(socket, {serverAddress_, kServerUdpPort}, codeBytes(CLI_FINDSERVER)).ok()) return false;
    const auto deadline = Clock::now() + 20s;
    while (Clock::now() < deadline) {
      if (platform::waitReadable(socket.fd(), nullptr, 1000ms) != platform::WaitOutcome::Readable) continue;
      std::uint8_t bytes[16];
      platform::ReceivedDatagram datagram;
      if (platform::receiveDatagram(socket, bytes, datagram).ok() && datagram.size == 2 &&
          loadU16(bytes) == SERVER_REPLY) {
        return true;
      }
    }
    return false;
  }

  testing::MessageSocket& startClient(const std::string& pc) {
    Socket listener = lan_->runIn(pc, [] { return testing::openTestListener({platform::kAnyAddress, kClientTcpPort}); });
    EXPECT_TRUE(listener.valid());
    clients_[pc] = std::make_unique<testing::MessageSocket>(std::move(listener));
    return *clients_[pc];
  }

  // Starts one thread per crowd address in the crowd PC; each runs body(its
  // address) until the crowd is stopped.
  void startCrowd(std::function<void(std::uint32_t)> body) {
    const std::string netns = lan_->pc(kCrowdPc).netns;
    for (std::size_t i = 0; i < kCrowdAddresses; ++i) {
      crowd_.emplace_back([netns, body, address = crowdAddress(i)] {
        if (lan::SimulatedLan::enterNetworkNamespace(netns)) body(address);
      });
    }
  }

  void stopCrowd() {
    stop_.raise();
    for (std::thread& thread : crowd_) thread.join();
    crowd_.clear();
  }

  // Runs body in a thread of the PC's namespace and waits for it.
  template <typename F>
  void inPc(const std::string& pc, F&& body) {
    lan_->runIn(pc, std::forward<F>(body));
  }

  std::unique_ptr<lan::SimulatedLan> lan_;
  std::unique_ptr<lan::LanProcess> server_;
  std::uint32_t serverAddress_ = 0;
  std::map<std::string, Socket> datagrams_;
  std::map<std::string, std::unique_ptr<testing::MessageSocket>> clients_;
  platform::WakeSignal stop_;
  std::vector<std::thread> crowd_;
};

// Keeps its connections open, sending nothing, and opens again those the
// server closed, until stopped (at most 3 minutes). Between two rounds of
// opening again it pauses for reopenPause: without a pause the crowd's
// threads, in this process, would spend the machine's cores on thousands
// of connections a second that the server closes at once to make room,
// and the test would measure its own crowd rather than the server.
void holdStalledConnections(std::uint32_t local, std::uint32_t server, const platform::WakeSignal& stop,
                            std::chrono::milliseconds reopenPause, std::atomic<std::size_t>& open,
                            std::atomic<std::size_t>& reopened) {
  std::vector<Socket> sockets(kConnectionsPerAddress);
  const auto deadline = Clock::now() + 180s;
  for (Socket& socket : sockets) {
    if (platform::connectTcpFrom(local, {server, kServerTcpPort}, 5000ms, socket).ok()) ++open;
  }
  std::vector<int> fds;
  std::vector<std::size_t> ready;
  while (!stop.raised() && Clock::now() < deadline) {
    fds.clear();
    for (const Socket& socket : sockets) fds.push_back(socket.fd());
    if (platform::waitAnyReadable(fds, &stop, 1000ms, ready) != platform::WaitOutcome::Readable) continue;
    for (std::size_t index : ready) {
      // The server closed it (or refused it at once): open another.
      sockets[index].close();
      if (platform::connectTcpFrom(local, {server, kServerTcpPort}, 5000ms, sockets[index]).ok()) ++reopened;
    }
    if (reopenPause.count() > 0) (void)platform::waitReadable(stop.fd(), nullptr, reopenPause);
  }
}

TEST_F(CrowdOnLan, StalledConnectionsFromEveryAddressKeepNoBystanderWaiting) {
  testing::MessageSocket& pc2 = startClient("pc2");
  startClient("pc1");
  ASSERT_TRUE(announce("pc1"));
  ASSERT_TRUE(announce("pc2"));
  const long rssBefore = statusField(server_->pid(), "VmRSS");

  std::atomic<std::size_t> open{0}, reopened{0};
  const std::chrono::milliseconds reopenPause = testing::quickOrFullScale(1000ms, 0ms);
  startCrowd([&](std::uint32_t local) {
    holdStalledConnections(local, serverAddress_, stop_, reopenPause, open, reopened);
  });
  const std::size_t crowdSize = kCrowdAddresses * kConnectionsPerAddress;
  ASSERT_TRUE(eventually([&] { return open.load() == crowdSize; }, 60s)) << open.load() << " of " << crowdSize;

  // Ten seconds of GETVERSION from pc1, one after another: in how many of
  // them one was answered within a second.
  constexpr int kSeconds = 10;
  std::vector<bool> goodSecond(kSeconds, false);
  std::size_t asked = 0, answered = 0;
  std::chrono::milliseconds slowest{0};
  inPc("pc1", [&] {
    const auto start = Clock::now();
    for (;;) {
      const auto sent = Clock::now();
      if (sent - start >= std::chrono::seconds(kSeconds)) break;
      ++asked;
      const bool ok = exchangeFrom(platform::kAnyAddress, serverAddress_, codeBytes(GETVERSION), 3000ms) ==
                      Bytes{0x00, 0x01};
      const auto done = Clock::now();
      const auto latency = std::chrono::duration_cast<std::chrono::milliseconds>(done - sent);
      if (!ok) continue;
      ++answered;
      slowest = std::max(slowest, latency);
      const auto second = std::chrono::duration_cast<std::chrono::seconds>(done - start).count();
      if (latency <= 1000ms && second < kSeconds) goodSecond[static_cast<std::size_t>(second)] = true;
    }
  });
  const long good = std::count(goodSecond.begin(), goodSecond.end(), true);

  // A note from pc1 to pc2 meanwhile.
  const auto noteStart = Clock::now();
  Bytes noteReply;
  inPc("pc1", [&] {
    noteReply = exchangeFrom(platform::kAnyAddress, serverAddress_,
                             testing::senderBytes(MESSAGE, testing::makeNote(7, "pc1", "pc2", testing::patternBytes(2000, 7))));
  });
  const bool delivered = pc2.waitForConnections(1, 20s);
  const auto noteTook = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - noteStart);
  const long rss = statusField(server_->pid(), "VmRSS");
  const long threads = statusField(server_->pid(), "Threads");
  const std::size_t reopenedDuring = reopened.load();
  stopCrowd();

  std::cout << crowdSize << " stalled connections from " << kCrowdAddresses << " addresses (" << reopenedDuring
            << " opened again after the server closed them): GETVERSION answered within 1 s in " << good << " of "
            << kSeconds << " seconds (" << answered << " of " << asked << " answered, slowest " << slowest.count()
            << " ms); note delivered in " << noteTook.count() << " ms; server " << threads << " threads, VmRSS "
            << rssBefore / 1024 << " MiB before, " << rss / 1024 << " MiB under the crowd\n";
  EXPECT_GE(good * 10, kSeconds * 9);
  EXPECT_EQ(noteReply, Bytes{});
  EXPECT_TRUE(delivered);
  EXPECT_LT(noteTook, 5000ms);
  EXPECT_GT(rss, 0);
  EXPECT_LT(rss, 200 * 1024);
  // The closings are logged, but counted, not written one by one.
  EXPECT_FALSE(std::filesystem::exists(testing::lanServerFolder(*lan_, kServerPc) + "/data/quorixdb/log/old_error.log"));
  EXPECT_TRUE(server_->running());
}

// Every address guesses as fast as it gets answers (or is closed): the wrong
// answers over all addresses stay few, and the administrator's right
// password is answered at once meanwhile.
TEST_F(CrowdOnLan, PasswordGuessesFromEveryAddressAreFewInAllAndTheRightOneIsNeverSlowed) {
  std::atomic<std::size_t> wrongAnswers{0}, attempts{0};
  const Bytes guess = loginBytes(HashPassword("guess"));
  const Bytes wrongReply = {0x24, 0x10, 0xFC, 0xFF};
  const auto start = Clock::now();
  startCrowd([&](std::uint32_t local) {
    const auto deadline = Clock::now() + 60s;
    while (!stop_.raised() && Clock::now() < deadline) {
      ++attempts;
      const Bytes reply = exchangeFrom(local, serverAddress_, guess, 40'000ms);
      if (reply == wrongReply) ++wrongAnswers;
    }
  });
  // The administrator logs in once a second for eight seconds.
  constexpr int kLogins = 8;
  const Bytes right = loginBytes(HashPassword(kDefaultAdministratorPassword));
  std::chrono::milliseconds slowestRight{0};
  int rightAnswered = 0;
  inPc("pc1", [&] {
    platform::WakeSignal never;
    for (int i = 0; i < kLogins; ++i) {
      const auto sent = Clock::now();
      if (exchangeFrom(platform::kAnyAddress, serverAddress_, right, 5000ms) == Bytes{0x24, 0x10, 0x00, 0x00}) {
        ++rightAnswered;
        slowestRight = std::max(slowestRight, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent));
      }
      (void)platform::waitReadable(never.fd(), nullptr, 1000ms);
    }
  });
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  const std::size_t wrong = wrongAnswers.load();
  EXPECT_TRUE(server_->running());
  const std::string errors = log("error.log");
  // Guesses still waiting for their answers end with the server.
  server_.reset();
  stopCrowd();
  std::cout << attempts.load() << " guesses from " << kCrowdAddresses << " addresses in " << took.count() << " ms: "
            << wrong << " wrong answers; the right password answered " << rightAnswered << " of " << kLogins
            << " times, slowest in " << slowestRight.count() << " ms\n";
  // Ten free ones over all addresses, then one after 1, 3, 7 and 15 s.
  EXPECT_LE(wrong, 14u);
  EXPECT_EQ(rightAnswered, kLogins);
  EXPECT_LT(slowestRight, 1000ms);
  EXPECT_NE(errors.find("Wrong logins from all addresses: answers slowed down"), std::string::npos);
}

}  // namespace
}  // namespace quorix::server
