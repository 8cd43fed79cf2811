// A stranger on the LAN (one PC with 151 addresses of its own) has 300
// names in the real QuorixServer's hosts file, each on one of its
// addresses, as a DHCP server registers the PCs it serves. It sends every
// name a note of 2 MB (400 kB in the quick run) from a few of its
// addresses, and its message socket reads every connection at 10 KiB/s,
// just above the slowest rate the server accepts, so each delivery takes
// minutes. While they go, the notes of a bystander PC to another running
// PC all arrive within 5 s: the crowd's deliveries hold their senders'
// shares of the delivery threads, not all of them. It takes much of the
// machine for a while, so it runs as a flood.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "Common/wire_codes.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixServer/testing/crowd_inbox.h"
#include "Server/Windows/QuorixServer/testing/lan_peers.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using platform::Socket;
using quorix::testing::eventually;
using testing::Bytes;
using testing::CrowdInbox;
using testing::kLanServerPc;
using testing::quickOrFullScale;

constexpr const char* kSlowStranger = "stranger";
constexpr std::size_t kSlowAddresses = 151;
constexpr std::size_t kSlowNames = 300;
constexpr std::size_t kSlowSenders = 4;  // the stranger's addresses its notes come from
constexpr std::size_t kReadRate = 10 * 1024;
constexpr rlim_t kSlowReadersDescriptors = 4096;
const std::size_t kSlowNote = 2'000'000;
const int kSlowWatchSeconds = quickOrFullScale(10, 60);

std::string slowName(std::size_t i) {
  std::string digits = std::to_string(i + 1);
  return "slow" + std::string(3 - digits.size(), '0') + digits;
}

class SlowReadersOnLan : public ::testing::Test, protected testing::LanPeers {
 protected:
  void SetUp() override {
    if (std::string why = testing::whyLanTestCannotRun(kSlowReadersDescriptors); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    ASSERT_TRUE(buildLan({kLanServerPc, kSlowStranger, "pc1", "pc2"}, {kSlowStranger, "pc1", "pc2"}, why)) << why;
    ASSERT_TRUE(testing::addCrowdAddresses(*lan_, kSlowStranger, kSlowAddresses, why)) << why;
    std::vector<lan::HostName> names;
    for (std::size_t i = 0; i < kSlowNames; ++i) names.push_back({slowName(i), testing::crowdAddress(i % kSlowAddresses)});
    ASSERT_TRUE(lan_->addHostNames(kLanServerPc, names, why)) << why;
    ASSERT_TRUE(startServer("", why)) << why;
  }

  void TearDown() override {
    server_.reset();
    senders_.reset();
    inbox_.reset();
    tearDownPeers();
  }

  // The stranger's notes, one to each name, from its first addresses in
  // turn, each sender one note after another; true once all were sent.
  bool sendToEveryName() {
    senders_ = std::make_unique<testing::AddressCrowd>(*lan_, kSlowStranger);
    const std::uint32_t server = serverAddress();
    senders_->start(kSlowSenders, [this, server](std::uint32_t local, std::size_t sender) {
      const Bytes body = testing::patternBytes(kSlowNote, static_cast<unsigned>(sender));
      for (std::size_t i = sender; i < kSlowNames; i += kSlowSenders) {
        const auto id = static_cast<std::uint32_t>(1000 + i);
        const Bytes reply = testing::exchangeFrom(
            local, server, testing::senderBytes(MESSAGE, testing::makeNote(id, kSlowStranger, slowName(i), body)),
            60'000ms);
        if (reply.empty()) ++sent_;
      }
    });
    senders_->join();
    return sent_.load() == kSlowNames;
  }

  std::unique_ptr<CrowdInbox> inbox_;
  std::unique_ptr<testing::AddressCrowd> senders_;
  std::atomic<std::size_t> sent_{0};
};

TEST_F(SlowReadersOnLan, NotesBetweenRunningPcsArriveAtOnceWhileACrowdOfSlowReadersTakesItsNotes) {
  startClient("pc2");
  ASSERT_TRUE(announce("pc1"));
  ASSERT_TRUE(announce("pc2"));
  inbox_ = std::make_unique<CrowdInbox>(*lan_, kSlowStranger, CrowdInbox::Until::ReadsSlowly, kSlowStranger,
                                        kReadRate);
  ASSERT_TRUE(inbox_->listening());
  ASSERT_TRUE(announce(kSlowStranger));

  ASSERT_TRUE(sendToEveryName()) << sent_.load() << " of " << kSlowNames << " notes sent";
  // The deliveries are under way, far more of them than a few.
  ASSERT_TRUE(eventually([&] { return inbox_->open() >= 100; }, 60s)) << inbox_->open() << " being read";
  const std::size_t openBefore = inbox_->open();
  const testing::BystanderWatch watched = watchBystander(kSlowWatchSeconds, "pc1", "pc2", [] {});
  const std::size_t openAfter = inbox_->open();
  const std::size_t endedAfter = inbox_->ended();

  std::cout << kSlowNames << " names with notes of " << kSlowNote << " bytes from " << kSlowSenders
            << " addresses, read at " << kReadRate << " bytes/s: " << openBefore << " being read when the watch began, "
            << openAfter << " when it ended (" << endedAfter << " read whole); over " << kSlowWatchSeconds
            << " s the bystander's notes " << watched.noteLatencies.size() << " (" << watched.notesRefused
            << " refused; taken/arrived ms: " << watched.notesLine() << "), median " << watched.medianNote().count()
            << " ms, slowest " << watched.slowestNote().count() << " ms; GETVERSION within 1 s in "
            << watched.versions.goodSeconds() << " s [" << watched.versions.secondsLine() << "]; server at most "
            << watched.mostThreads << " threads, " << watched.mostRssKb / 1000 << " MB\n";
  RecordProperty("slowest_note_ms", static_cast<int>(watched.slowestNote().count()));
  RecordProperty("median_note_ms", static_cast<int>(watched.medianNote().count()));
  RecordProperty("most_threads", static_cast<int>(watched.mostThreads));
  EXPECT_GE(watched.notesSent, static_cast<std::size_t>(kSlowWatchSeconds / 4));
  EXPECT_EQ(watched.notesRefused, 0u);
  EXPECT_LT(watched.slowestNote(), 5000ms);
  // The crowd's deliveries were still going when the watch ended.
  EXPECT_GE(openAfter, 50u);
  EXPECT_TRUE(server_->running());
}

}  // namespace
}  // namespace quorix::server
