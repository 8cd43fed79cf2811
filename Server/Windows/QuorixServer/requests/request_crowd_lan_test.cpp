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
// Both take much of the machine for a few seconds, so they run as floods.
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

constexpr const char* kCrowdPc = "crowd";
constexpr std::size_t kCrowdAddresses = 151;
constexpr std::size_t kConnectionsPerAddress = 16;  // the server's default share of one address
constexpr rlim_t kDescriptorsNeeded = 8192;

Bytes loginBytes(const std::string& hash) {
  ByteWriter out;
  out.writeU16(VALIDATE_PASSWORD);
  EXPECT_TRUE(out.writeString16(kAdministratorUserName));
  EXPECT_TRUE(out.writeString16(hash));
  return out.take();
}

class CrowdOnLan : public ::testing::Test, protected testing::LanPeers {
 protected:
  void SetUp() override {
    // The crowd's connections are descriptors of this test, and the
    // server, started from it, inherits the limit.
    if (std::string why = testing::whyLanTestCannotRun(kDescriptorsNeeded); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    ASSERT_TRUE(buildLan({testing::kLanServerPc, kCrowdPc, "pc1", "pc2"}, {"pc1", "pc2"}, why)) << why;
    ASSERT_TRUE(testing::addCrowdAddresses(*lan_, kCrowdPc, kCrowdAddresses, why)) << why;
    ASSERT_TRUE(startServer("", why)) << why;
    crowd_ = std::make_unique<testing::AddressCrowd>(*lan_, kCrowdPc);
  }

  void TearDown() override {
    // The server first: requests of the crowd still waiting for it end.
    server_.reset();
    crowd_.reset();
    tearDownPeers();
  }

  std::unique_ptr<testing::AddressCrowd> crowd_;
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
  const long rssBefore = testing::processStatusField(server_->pid(), "VmRSS");

  std::atomic<std::size_t> open{0}, reopened{0};
  const std::chrono::milliseconds reopenPause = testing::quickOrFullScale(1000ms, 0ms);
  const std::uint32_t server = serverAddress();
  crowd_->start(kCrowdAddresses, [&](std::uint32_t local, std::size_t) {
    holdStalledConnections(local, server, crowd_->stopping(), reopenPause, open, reopened);
  });
  const std::size_t crowdSize = kCrowdAddresses * kConnectionsPerAddress;
  ASSERT_TRUE(eventually([&] { return open.load() == crowdSize; }, 60s)) << open.load() << " of " << crowdSize;

  // Ten seconds of GETVERSION from pc1, one after another: in how many of
  // them one was answered within a second.
  constexpr int kSeconds = 10;
  const testing::VersionSeconds versions =
      lan_->runIn("pc1", [&] { return testing::askVersionsFor(server, kSeconds); });
  const long good = versions.goodSeconds();

  // A note from pc1 to pc2 meanwhile.
  const auto noteStart = Clock::now();
  Bytes noteReply;
  lan_->runIn("pc1", [&] {
    noteReply = testing::exchangeFrom(platform::kAnyAddress, server,
                             testing::senderBytes(MESSAGE, testing::makeNote(7, "pc1", "pc2", testing::patternBytes(2000, 7))));
  });
  const bool delivered = pc2.waitForConnections(1, 20s);
  const auto noteTook = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - noteStart);
  const long rss = testing::processStatusField(server_->pid(), "VmRSS");
  const long threads = testing::processStatusField(server_->pid(), "Threads");
  const std::size_t reopenedDuring = reopened.load();
  crowd_->stop();

  std::cout << crowdSize << " stalled connections from " << kCrowdAddresses << " addresses (" << reopenedDuring
            << " opened again after the server closed them): GETVERSION answered within 1 s in " << good << " of "
            << kSeconds << " seconds [" << versions.secondsLine() << "] (" << versions.answered << " of " << versions.asked
            << " answered, slowest " << versions.slowest.count()
            << " ms); note delivered in " << noteTook.count() << " ms; server " << threads << " threads, VmRSS "
            << rssBefore / 1024 << " MiB before, " << rss / 1024 << " MiB under the crowd\n";
  EXPECT_GE(good * 10, kSeconds * 9);
  EXPECT_EQ(noteReply, Bytes{});
  EXPECT_TRUE(delivered);
  EXPECT_LT(noteTook, 5000ms);
  EXPECT_GT(rss, 0);
  EXPECT_LT(rss, 200 * 1024);
  // The closings are logged, but counted, not written one by one.
  EXPECT_FALSE(std::filesystem::exists(testing::serverDatabaseFolder(*lan_) + "/log/old_error.log"));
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
  const std::uint32_t server = serverAddress();
  crowd_->start(kCrowdAddresses, [&](std::uint32_t local, std::size_t) {
    const auto deadline = Clock::now() + 60s;
    while (!crowd_->stopping().raised() && Clock::now() < deadline) {
      ++attempts;
      const Bytes reply = testing::exchangeFrom(local, server, guess, 40'000ms);
      if (reply == wrongReply) ++wrongAnswers;
    }
  });
  // The administrator logs in once a second, for eight seconds at full
  // scale, four otherwise.
  const int kLogins = testing::quickOrFullScale(4, 8);
  const Bytes right = loginBytes(HashPassword(kDefaultAdministratorPassword));
  std::chrono::milliseconds slowestRight{0};
  int rightAnswered = 0;
  lan_->runIn("pc1", [&] {
    platform::WakeSignal never;
    for (int i = 0; i < kLogins; ++i) {
      const auto sent = Clock::now();
      if (testing::exchangeFrom(platform::kAnyAddress, server, right, 5000ms) == Bytes{0x24, 0x10, 0x00, 0x00}) {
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
  crowd_->stop();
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
