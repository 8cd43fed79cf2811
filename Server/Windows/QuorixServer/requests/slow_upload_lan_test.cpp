// An honest slow upload under a crowd: a PC whose link is held to 80 kB/s
// (a token bucket on its side of the LAN) sends a 5 MB note (1.2 MB unless
// QUORIX_LAN_FULL_SCALE=1) to the real
// QuorixServer while a crowd PC with 151 addresses of its own keeps 16
// connections from each of them dripping one byte a second (each opened
// again as soon as the server closes it). The note arrives whole: the
// connections that make room for newcomers are the crowd's. A long
// transfer, so it runs as a flood.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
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

constexpr const char* kDripCrowdPc = "crowd";
constexpr const char* kSender = "pc1";
constexpr const char* kRecipient = "pc2";
constexpr std::size_t kCrowdAddresses = 151;
constexpr std::size_t kDripsPerAddress = 16;              // the server's default share of one address
// 5 MB at full scale; 1.2 MB otherwise, which still takes some fifteen
// seconds at 80 kB/s, far longer than the crowd lets a silent connection
// live.
const std::size_t kNoteBody = testing::quickOrFullScale<std::size_t>(1'200'000, 5'000'000);
constexpr rlim_t kDescriptorsNeeded = 8192;

class SlowUploadOnLan : public ::testing::Test, protected testing::LanPeers {
 protected:
  void SetUp() override {
    if (std::string why = testing::whyLanTestCannotRun(kDescriptorsNeeded); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    ASSERT_TRUE(buildLan({testing::kLanServerPc, kDripCrowdPc, kSender, kRecipient}, {kSender, kRecipient}, why))
        << why;
    ASSERT_TRUE(testing::addCrowdAddresses(*lan_, kDripCrowdPc, kCrowdAddresses, why)) << why;
    std::string output;
    // The sender's link: 80 kB/s, what it sends beyond waiting in the queue.
    ASSERT_EQ(lan::runCommand({"tc", "-n", lan_->pc(kSender).netns, "qdisc", "add", "dev", "eth0", "root", "tbf",
                               "rate", "640kbit", "burst", "8kb", "latency", "500ms"},
                              &output),
              0)
        << output;
    ASSERT_TRUE(startServer("", why)) << why;
    serverAddress_ = serverAddress();
    crowd_ = std::make_unique<testing::AddressCrowd>(*lan_, kDripCrowdPc);
  }

  void TearDown() override {
    server_.reset();
    crowd_.reset();
    tearDownPeers();
  }

  // 16 connections from the address, each sending one byte a second of an
  // inventory that announces 65,535 items, each opened again once the
  // server closed it; until stopped, at most three minutes.
  void drip(std::uint32_t local) {
    std::vector<Socket> sockets(kDripsPerAddress);
    const auto open = [&](Socket& socket) {
      socket.close();
      if (!platform::connectTcpFrom(local, {serverAddress_, kServerTcpPort}, 5000ms, socket).ok()) return;
      const std::uint8_t head[4] = {0x02, 0x10, 0xFF, 0xFF};
      if (platform::sendAll(socket, head, sizeof head, 1000ms).ok()) ++opened_;
    };
    for (Socket& socket : sockets) open(socket);
    const auto deadline = Clock::now() + 180s;
    std::vector<int> fds;
    std::vector<std::size_t> ready;
    while (!crowd_->stopping().raised() && Clock::now() < deadline) {
      if (platform::waitReadable(crowd_->stopping().fd(), nullptr, 1000ms) == platform::WaitOutcome::Readable) break;
      fds.clear();
      for (const Socket& socket : sockets) fds.push_back(socket.fd());
      (void)platform::waitAnyReadable(fds, nullptr, 0ms, ready);
      std::vector<bool> closed(sockets.size(), false);
      for (std::size_t index : ready) closed[index] = true;  // the server ended it
      const std::uint8_t zero = 0;
      for (std::size_t i = 0; i < sockets.size(); ++i) {
        if (closed[i] || !sockets[i].valid() || !platform::sendAll(sockets[i], &zero, 1, 0ms).ok()) open(sockets[i]);
      }
    }
  }

  std::uint32_t serverAddress_ = 0;
  std::unique_ptr<testing::AddressCrowd> crowd_;
  std::atomic<std::size_t> opened_{0};
};

TEST_F(SlowUploadOnLan, AFiveMegabyteNoteAtEightyKilobytesASecondArrivesWholeWhileTheCrowdDrips) {
  testing::MessageSocket& recipient = startClient(kRecipient);
  ASSERT_TRUE(announce(kSender));
  ASSERT_TRUE(announce(kRecipient));

  crowd_->start(kCrowdAddresses, [this](std::uint32_t local, std::size_t) { drip(local); });
  constexpr std::size_t kCrowd = kCrowdAddresses * kDripsPerAddress;
  ASSERT_TRUE(eventually([&] { return opened_.load() >= kCrowd; }, 60s)) << opened_.load() << " of " << kCrowd;

  const Bytes body = testing::patternBytes(kNoteBody, 5);
  const Bytes request = testing::senderBytes(MESSAGE, testing::makeNote(51, kSender, kRecipient, body));
  const std::size_t openedBefore = opened_.load();
  const auto start = Clock::now();
  const bool sent = lan_->runIn(kSender, [&] {
    Socket socket;
    if (!platform::connectTcp({serverAddress_, kServerTcpPort}, 5000ms, socket).ok()) return false;
    const bool whole = platform::sendAll(socket, request.data(), request.size(), 240'000ms).ok();
    platform::shutdownSending(socket);
    std::uint8_t byte = 0;
    (void)platform::receiveExact(socket, &byte, 1, 30'000ms);  // the server closes once it has the note
    return whole;
  });
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  const bool delivered = sent && recipient.waitForConnections(1, 60s);
  const std::size_t crowdOpened = opened_.load() - openedBefore;
  crowd_->stop();
  testing::DeliveredNote note;
  const std::vector<Bytes> received = recipient.received();
  const bool whole = delivered && !received.empty() && testing::decodeDeliveredNote(received.front(), note) &&
                     note.body == body;
  const std::string errors = log("error.log");
  const std::string senderClosed =
      "Silent connection closed to make room for a new one:" + lan_->pc(kSender).dotted + ":";
  std::cout << "a note of " << kNoteBody << " bytes at 80 kB/s under " << kCrowd << " dripping connections from "
            << kCrowdAddresses << " addresses (" << crowdOpened << " opened again meanwhile): "
            << (sent ? "sent whole" : "cut off") << " after " << took.count() << " ms, "
            << (whole ? "delivered whole" : "not delivered whole") << "\n";
  EXPECT_TRUE(sent) << "error.log:\n" << errors;
  EXPECT_TRUE(whole);
  EXPECT_EQ(errors.find(senderClosed), std::string::npos);
  EXPECT_GT(crowdOpened, 0u) << "the crowd was never closed to make room: the test proves nothing";
  EXPECT_TRUE(server_->running());
}

}  // namespace
}  // namespace quorix::server
