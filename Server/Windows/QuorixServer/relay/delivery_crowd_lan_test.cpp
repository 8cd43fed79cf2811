// A stranger on the LAN (one PC with 151 addresses of its own) sends notes
// to its own name, from every address, while its own message socket takes
// the connections and never reads them, or never takes them at all. The
// real QuorixServer meanwhile serves a bystander PC: its GETVERSION is
// answered within a second in nearly every second and its notes arrive
// within seconds; the server stays under 600 threads; SIGTERM ends it
// within a second while a delivery to the stranger hangs and again after
// all is over; and every note to the stranger is kept and reaches it once
// it reads and announces itself. Both take much of the machine for a while,
// so they run as floods.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/descriptor_limit.h"
#include "Platform/testing/eventually.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/testing/crowd_inbox.h"
#include "Server/Windows/QuorixServer/testing/lan_peers.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using platform::Socket;
using quorix::testing::eventually;
using testing::Bytes;
using testing::crowdAddress;
using testing::kLanServerPc;
using testing::processStatusField;
using testing::quickOrFullScale;

constexpr const char* kDeliveryStranger = "crowd";
constexpr std::size_t kCrowdAddresses = 151;
constexpr rlim_t kDescriptorsNeeded = 8192;
// The stranger's notes go out on this many threads of the test, each taking
// its turn over its share of the addresses: every address sends its notes,
// and the test leaves the machine's cores to the server it measures.
constexpr std::size_t kStrangerSenders = 8;
// How long the bystander is watched from the start of the stranger's notes.
const int kWatchedSeconds = quickOrFullScale(10, 20);

class DeliveryCrowdOnLan : public ::testing::Test, protected testing::LanPeers {
 protected:
  void SetUp() override {
    if (std::string why = testing::whyLanTestCannotRun(kDescriptorsNeeded); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    ASSERT_TRUE(buildLan({kLanServerPc, kDeliveryStranger, "pc1", "pc2"}, {kDeliveryStranger, "pc1", "pc2"}, why))
        << why;
    ASSERT_TRUE(testing::addCrowdAddresses(*lan_, kDeliveryStranger, kCrowdAddresses, why)) << why;
    ASSERT_TRUE(startServer("", why)) << why;
  }

  void TearDown() override {
    // The server first: requests of the stranger still waiting for it end.
    server_.reset();
    stranger_.reset();
    inbox_.reset();
    tearDownPeers();
  }

  // The stranger's message socket, listening on its port 6504.
  void openStrangerInbox(testing::CrowdInbox::Until until) {
    inbox_ = std::make_unique<testing::CrowdInbox>(*lan_, kDeliveryStranger, until, kDeliveryStranger);
    ASSERT_TRUE(inbox_->listening());
  }

  void startBystanders() {
    startClient("pc2");
    ASSERT_TRUE(announce("pc1"));
    ASSERT_TRUE(announce("pc2"));
  }

  // The stranger's senders, in its PC: the notes notesOf(address index)
  // gives each address go out one connection each, each sender taking its
  // addresses in turn, so that every address has its notes on the way from
  // the start. A sender waits for the server to end each request for at
  // most a second before it sends the next (a server that holds the
  // request does not hold the stranger).
  void startStranger(std::function<std::vector<NoteFrame>(std::size_t)> notesOf, std::atomic<std::size_t>& sent) {
    stranger_ = std::make_unique<testing::AddressCrowd>(*lan_, kDeliveryStranger);
    testing::AddressCrowd& crowd = *stranger_;
    const std::uint32_t server = serverAddress();
    crowd.start(kStrangerSenders, [&crowd, notesOf, server, &sent](std::uint32_t, std::size_t sender) {
      std::vector<std::size_t> mine;
      std::vector<std::vector<NoteFrame>> notes;
      for (std::size_t i = sender; i < kCrowdAddresses; i += kStrangerSenders) {
        mine.push_back(i);
        notes.push_back(notesOf(i));
      }
      for (std::size_t round = 0;; ++round) {
        bool any = false;
        for (std::size_t k = 0; k < mine.size(); ++k) {
          if (round >= notes[k].size()) continue;
          any = true;
          if (crowd.stopping().raised()) return;
          Socket socket;
          if (!platform::connectTcpFrom(crowdAddress(mine[k]), {server, kServerTcpPort}, 10'000ms, socket).ok()) {
            continue;
          }
          const Bytes bytes = testing::senderBytes(MESSAGE, notes[k][round]);
          if (!platform::sendAll(socket, bytes.data(), bytes.size(), 60'000ms).ok()) continue;
          ++sent;
          platform::shutdownSending(socket);
          std::uint8_t byte = 0;
          (void)platform::receiveExact(socket, &byte, 1, 1000ms);
        }
        if (!any) return;
      }
    });
  }

  // SIGTERM: how long until the server had ended (10 s when it had not).
  std::chrono::milliseconds terminate() {
    int status = -1;
    const std::chrono::milliseconds took = terminateServer(status);
    EXPECT_EQ(status, 0);
    return took;
  }

  // The notes the store holds (the server stopped).
  std::size_t storedNotes() const {
    bool ok = false;
    const std::size_t count = testing::readStoredNotes(unsentFolder(), ok).size();
    EXPECT_TRUE(ok);
    return count;
  }

  // The whole case: the stranger's notes, watched; SIGTERM while a
  // delivery to it hangs; a new start; the stranger reads and announces
  // itself and gets every note; SIGTERM again.
  void playStranger(const char* name, testing::CrowdInbox::Until until,
                    std::function<std::vector<NoteFrame>(std::size_t)> notesOf) {
    startBystanders();
    openStrangerInbox(until);
    ASSERT_TRUE(announce(kDeliveryStranger));
    std::atomic<std::size_t> sent{0};
    const testing::BystanderWatch watched =
        watchBystander(kWatchedSeconds, "pc1", "pc2", [&] { startStranger(notesOf, sent); });
    stranger_->join();
    const long threadsAfter = processStatusField(server_->pid(), "Threads");

    // The stranger announces itself again: a delivery to it hangs once more
    // (it takes the connection and never reads it, or never takes it). The
    // deliveries to it still under way end first (each when it has taken
    // nothing for 30 s); the notes its announcement asked for go then.
    const std::size_t acceptedBefore = inbox_->accepted();
    ASSERT_TRUE(announce(kDeliveryStranger));
    if (until == testing::CrowdInbox::Until::AcceptsNeverReads) {
      const auto announced = std::chrono::steady_clock::now();
      const bool began = eventually([&] { return inbox_->accepted() > acceptedBefore; }, 90s);
      ASSERT_TRUE(began) << "no new delivery";
      std::cout << "a new delivery to the stranger began "
                << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - announced)
                       .count()
                << " ms after it announced itself again\n";
    }
    const std::chrono::milliseconds during = terminate();
    const std::size_t stored = storedNotes();

    // A new start; the stranger reads now, and announces itself.
    std::string why;
    server_ = testing::startLanServer(*lan_, kLanServerPc, why);
    ASSERT_TRUE(server_) << why;
    inbox_->release();
    ASSERT_TRUE(announce(kDeliveryStranger));
    const bool allArrived = eventually([&] { return inbox_->notes() == sent.load(); }, 240s, 20ms);
    const std::chrono::milliseconds after = terminate();

    std::cout << name << ": " << sent.load() << " notes sent to itself from " << kCrowdAddresses
              << " addresses; bystander GETVERSION within 1 s in " << watched.versions.goodSeconds() << " of "
              << kWatchedSeconds << " s [" << watched.versions.secondsLine() << "] (" << watched.versions.answered
              << " of " << watched.versions.asked << " answered), its notes " << watched.noteLatencies.size()
              << " (" << watched.notesRefused << " refused; taken/arrived ms: " << watched.notesLine() << "), median " << watched.medianNote().count()
              << " ms, slowest " << watched.slowestNote().count() << " ms; server at most " << watched.mostThreads
              << " threads, " << threadsAfter << " once the stranger stopped; SIGTERM during a hanging delivery "
              << during.count() << " ms, after " << after.count() << " ms; " << stored << " notes kept, "
              << inbox_->notes() << " reached the stranger once it read and announced itself\n";
    RecordProperty("good_seconds", static_cast<int>(watched.versions.goodSeconds()));
    RecordProperty("most_threads", static_cast<int>(watched.mostThreads));
    RecordProperty("slowest_note_ms", static_cast<int>(watched.slowestNote().count()));
    RecordProperty("sigterm_during_ms", static_cast<int>(during.count()));
    RecordProperty("sigterm_after_ms", static_cast<int>(after.count()));
    EXPECT_GT(sent.load(), 0u);
    EXPECT_GE(watched.versions.goodSeconds() * 10, kWatchedSeconds * 9);
    EXPECT_GE(watched.notesSent, static_cast<std::size_t>(kWatchedSeconds / 4));
    EXPECT_EQ(watched.notesRefused, 0u);
    EXPECT_LT(watched.slowestNote(), 5000ms);
    EXPECT_GT(watched.mostThreads, 0);
    EXPECT_LT(watched.mostThreads, 600);
    EXPECT_LT(threadsAfter, 600);
    EXPECT_LT(during, 1000ms);
    EXPECT_LT(after, 1000ms);
    // Every one reached it in the end: kept for it, or delivered before it
    // fell silent (what the buffers of its connections took).
    EXPECT_TRUE(allArrived) << inbox_->notes() << " of " << sent.load();
  }

  std::unique_ptr<testing::CrowdInbox> inbox_;
  std::unique_ptr<testing::AddressCrowd> stranger_;
};

// Notes of 256 kB, seven from each address (1,057; two each, 302, at the
// quick scale), to a socket that takes them and never reads.
TEST_F(DeliveryCrowdOnLan, NotesToAPcThatNeverReadsHoldNoRequestAndReachItWhenItReads) {
  const std::uint32_t perAddress = quickOrFullScale(2u, 7u);
  playStranger("accepts, never reads", testing::CrowdInbox::Until::AcceptsNeverReads, [perAddress](std::size_t address) {
    std::vector<NoteFrame> notes;
    for (std::uint32_t k = 0; k < perAddress; ++k) {
      const auto id = static_cast<std::uint32_t>(address * 100 + k + 1);
      notes.push_back(testing::makeNote(id, kDeliveryStranger, kDeliveryStranger, testing::patternBytes(256 * 1024, id)));
    }
    return notes;
  });
}

// A burst of 1 kB notes, ten from each address (four at the quick scale),
// to a socket that never takes a connection.
TEST_F(DeliveryCrowdOnLan, NotesToAPcThatNeverAcceptsHoldNoRequestAndReachItWhenItAccepts) {
  const std::uint32_t perAddress = quickOrFullScale(4u, 10u);
  playStranger("never accepts", testing::CrowdInbox::Until::NeverAccepts, [perAddress](std::size_t address) {
    std::vector<NoteFrame> notes;
    for (std::uint32_t k = 0; k < perAddress; ++k) {
      const auto id = static_cast<std::uint32_t>(address * 100 + k + 1);
      notes.push_back(testing::makeNote(id, kDeliveryStranger, kDeliveryStranger, testing::patternBytes(1024, id)));
    }
    return notes;
  });
}

}  // namespace
}  // namespace quorix::server
