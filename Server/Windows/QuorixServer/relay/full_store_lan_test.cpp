// A stranger on the LAN (one PC with 151 addresses of its own) sends notes
// of 256 kB to its own name from every address, over and over, while its
// message socket takes the connections and never reads them, until the
// real QuorixServer's store of undelivered notes is full, and goes on. Its
// notes are then read without room in the store, and past each address's
// share of the notes on their way they are refused at once: no request
// waits for a relay. Meanwhile a bystander PC's GETVERSION is answered
// within a second in nearly every second and its notes to a running PC
// arrive within seconds; the server runs no more threads than its delivery
// lanes and a worker for each address, and stays under 200 MB, also once
// the stranger adds queries held one byte short from every address;
// SIGTERM ends it within a second while the stranger's notes go on, and
// again after a new start while a delivery to the stranger hangs. It takes
// much of the machine for a while, so it runs as a flood.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/network/wake_signal.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixServer/testing/crowd_inbox.h"
#include "Server/Windows/QuorixServer/testing/lan_peers.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::Socket;
using quorix::testing::eventually;
using testing::Bytes;
using testing::CrowdInbox;
using testing::kLanServerPc;
using testing::processStatusField;
using testing::quickOrFullScale;

constexpr const char* kHoldingStranger = "stranger";
constexpr std::size_t kStrangerAddresses = 151;
constexpr rlim_t kFullStoreDescriptors = 8192;
constexpr std::size_t kStrangerNote = 256 * 1024;
// Each address sends a note at most this often (about 80 MB a second from
// them all, as fast as the stranger filled the store).
constexpr auto kNotePace = 500ms;
// The store of undelivered notes: scaled down to a size the quick run
// fills in a few seconds; at the full scale, its default of 1,000 MB.
const std::string kStoreLimit = quickOrFullScale<std::string>("UnsentStoreMaxMB=24\n", "");
// How long the bystander is watched once the store is full.
const int kFullStoreSeconds = quickOrFullScale(10, 55);
// Queries of 1 MiB held one byte short, from every address.
const std::size_t kQueriesPerAddress = quickOrFullScale<std::size_t>(1, 3);
constexpr long kMostServerKb = 200 * 1000;  // 200 MB
// The most threads the server may run meanwhile: every delivery lane (256,
// the notes to the stranger's own PC hanging in theirs), a request worker
// for each of the stranger's addresses, and a few of its own; far below
// the thousand workers that one held request each would take.
constexpr long kMostServerThreads = 256 + static_cast<long>(kStrangerAddresses) + 32;
// The burst of request threads that read the notes until the store was
// full has ended (idle workers end after ten seconds) once the server has
// fewer than this.
constexpr long kSettledThreads = 150;

class FullStoreOnLan : public ::testing::Test, protected testing::LanPeers {
 protected:
  void SetUp() override {
    // The stranger's connections are descriptors of this test, and the
    // server, started from it, inherits the limit.
    if (std::string why = testing::whyLanTestCannotRun(kFullStoreDescriptors); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    ASSERT_TRUE(buildLan({kLanServerPc, kHoldingStranger, "pc1", "pc2"}, {kHoldingStranger, "pc1", "pc2"}, why))
        << why;
    ASSERT_TRUE(testing::addCrowdAddresses(*lan_, kHoldingStranger, kStrangerAddresses, why)) << why;
    ASSERT_TRUE(startServer(kStoreLimit, why)) << why;
  }

  void TearDown() override {
    server_.reset();
    queries_.reset();
    stranger_.reset();
    inbox_.reset();
    tearDownPeers();
  }

  // From every address of the stranger, one note after another to its own
  // name, each waited for at most a second (a server that holds the
  // request does not hold the stranger), until stopped.
  void startLanehold() {
    stranger_ = std::make_unique<testing::AddressCrowd>(*lan_, kHoldingStranger);
    testing::AddressCrowd& crowd = *stranger_;
    const std::uint32_t server = serverAddress();
    crowd.start(kStrangerAddresses, [this, &crowd, server](std::uint32_t local, std::size_t index) {
      const Bytes body = testing::patternBytes(kStrangerNote, static_cast<unsigned>(index));
      for (std::uint32_t k = 1; !crowd.stopping().raised(); ++k) {
        const auto started = Clock::now();
        Socket socket;
        if (platform::connectTcpFrom(local, {server, kServerTcpPort}, 10'000ms, socket).ok()) {
          const auto id = static_cast<std::uint32_t>(index * 100'000 + k);
          const Bytes bytes =
              testing::senderBytes(MESSAGE, testing::makeNote(id, kHoldingStranger, kHoldingStranger, body));
          if (platform::sendAll(socket, bytes.data(), bytes.size(), 30'000ms).ok()) ++notesSent_;
          platform::shutdownSending(socket);
          std::uint8_t byte = 0;
          (void)platform::receiveExact(socket, &byte, 1, 1000ms);
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(started + kNotePace - Clock::now());
        if (wait.count() > 0) (void)platform::waitReadable(crowd.stopping().fd(), nullptr, wait);
      }
    });
  }

  // From every address, queries announcing 1 MiB and sent but for their
  // last byte, held until stopped; true once all have been sent (or
  // refused on the way).
  bool holdQueries() {
    queries_ = std::make_unique<testing::AddressCrowd>(*lan_, kHoldingStranger);
    testing::AddressCrowd& crowd = *queries_;
    const std::uint32_t server = serverAddress();
    crowd.start(kStrangerAddresses, [this, &crowd, server](std::uint32_t local, std::size_t) {
      Bytes query(6 + kMaxQueryRequestBytes - 1, 0x2A);
      storeU16(query.data(), QUERY_REQUEST);
      storeU32(query.data() + 2, kMaxQueryRequestBytes);
      std::vector<Socket> sockets(kQueriesPerAddress);
      for (Socket& socket : sockets) {
        if (platform::connectTcpFrom(local, {server, kServerTcpPort}, 10'000ms, socket).ok()) {
          (void)platform::sendAll(socket, query.data(), query.size(), 30'000ms);
        }
      }
      ++queryAddressesDone_;
      (void)platform::waitReadable(crowd.stopping().fd(), nullptr, 240'000ms);
    });
    return eventually([&] { return queryAddressesDone_.load() == kStrangerAddresses; }, 180s);
  }

  // SIGTERM: how long until the server had ended (10 s when it had not).
  std::chrono::milliseconds terminate() {
    int status = -1;
    const std::chrono::milliseconds took = terminateServer(status);
    EXPECT_EQ(status, 0);
    return took;
  }

  std::unique_ptr<CrowdInbox> inbox_;
  std::unique_ptr<testing::AddressCrowd> stranger_;
  std::unique_ptr<testing::AddressCrowd> queries_;
  std::atomic<std::size_t> notesSent_{0};
  std::atomic<std::size_t> queryAddressesDone_{0};
};

TEST_F(FullStoreOnLan, AStrangerWhoFillsTheStoreHoldsNoRequestAndLeavesABystanderItsShare) {
  startClient("pc2");
  ASSERT_TRUE(announce("pc1"));
  ASSERT_TRUE(announce("pc2"));
  inbox_ = std::make_unique<CrowdInbox>(*lan_, kHoldingStranger, CrowdInbox::Until::AcceptsNeverReads,
                                        kHoldingStranger);
  ASSERT_TRUE(inbox_->listening());
  ASSERT_TRUE(announce(kHoldingStranger));
  const pid_t pid = server_->pid();

  // The stranger's notes, until the store is full.
  const auto started = Clock::now();
  startLanehold();
  ASSERT_TRUE(eventually(
      [&] {
        return log("error.log").find("Note not stored: the store of undelivered notes would pass its size") !=
               std::string::npos;
      },
      240s, 100ms))
      << notesSent_.load() << " notes sent";
  const auto filled = testing::millisecondsSince(started);
  const std::size_t sentWhenFull = notesSent_.load();
  const long threadsWhenFull = processStatusField(pid, "Threads");
  // The stranger goes on; the burst of the store's filling ends.
  const auto settling = Clock::now();
  EXPECT_TRUE(eventually([&] { return processStatusField(pid, "Threads") < kSettledThreads; }, 60s, 100ms))
      << processStatusField(pid, "Threads") << " threads, " << threadsWhenFull << " when the store was full";
  const auto settled = testing::millisecondsSince(settling);

  // It goes on; the bystander is watched.
  const testing::BystanderWatch watched = watchBystander(kFullStoreSeconds, "pc1", "pc2", [] {});

  // The stranger adds queries held one byte short from every address.
  const bool queriesSent = holdQueries();
  const long goodWithQueries = lan_->runIn("pc1", [&] {
    return testing::askVersionsFor(serverAddress(), 3, 2000ms).goodSeconds();
  });
  const long rssWithQueries = processStatusField(pid, "VmRSS");
  const long peak = processStatusField(pid, "VmHWM");
  const std::string errors = log("error.log");

  // SIGTERM while the stranger's notes go on (its queries given up).
  queries_->stop();
  const std::chrono::milliseconds during = terminate();
  stranger_->stop();

  // A new start: the stranger announces itself, and a delivery to it
  // hangs; the bystander's note still arrives; SIGTERM again.
  std::string why;
  server_ = testing::startLanServer(*lan_, kLanServerPc, why);
  ASSERT_TRUE(server_) << why;
  const std::size_t acceptedBefore = inbox_->accepted();
  ASSERT_TRUE(announce(kHoldingStranger));
  ASSERT_TRUE(eventually([&] { return inbox_->accepted() > acceptedBefore; }, 60s)) << "no new delivery";
  ASSERT_TRUE(announce("pc1"));
  const std::uint32_t afterId = 90'000;
  EXPECT_EQ(exchange("pc1", testing::senderBytes(MESSAGE, testing::makeNote(afterId, "pc1", "pc2",
                                                                            testing::patternBytes(2000, afterId)))),
            Bytes{});
  EXPECT_TRUE(testing::waitForNote(*clients_.at("pc2"), afterId, 20s));
  const std::chrono::milliseconds after = terminate();

  std::cout << "store full after " << filled.count() << " ms (" << sentWhenFull << " notes of " << kStrangerNote
            << " bytes from " << kStrangerAddresses << " addresses), the server with " << threadsWhenFull
            << " threads, under " << kSettledThreads << " " << settled.count() << " ms later; then, over "
            << kFullStoreSeconds
            << " s: bystander GETVERSION within 1 s in " << watched.versions.goodSeconds() << " s ["
            << watched.versions.secondsLine() << "] (" << watched.versions.answered << " of "
            << watched.versions.asked << " answered), its notes " << watched.noteLatencies.size() << " ("
            << watched.notesRefused << " refused; taken/arrived ms: " << watched.notesLine() << "), median "
            << watched.medianNote().count() << " ms, slowest " << watched.slowestNote().count()
            << " ms; server at most " << watched.mostThreads << " threads, " << watched.mostRssKb / 1000
            << " MB; with " << kStrangerAddresses * kQueriesPerAddress << " queries of 1 MiB held one byte short "
            << (queriesSent ? "" : "(not all sent) ") << rssWithQueries / 1000 << " MB, peak " << peak / 1000
            << " MB, GETVERSION within 1 s in " << goodWithQueries << " of 3 s; " << notesSent_.load()
            << " notes sent in all; SIGTERM during " << during.count() << " ms, after " << after.count()
            << " ms\n";
  RecordProperty("good_seconds", static_cast<int>(watched.versions.goodSeconds()));
  RecordProperty("most_threads", static_cast<int>(watched.mostThreads));
  RecordProperty("most_rss_kb", static_cast<int>(watched.mostRssKb));
  RecordProperty("slowest_note_ms", static_cast<int>(watched.slowestNote().count()));
  RecordProperty("sigterm_during_ms", static_cast<int>(during.count()));
  RecordProperty("sigterm_after_ms", static_cast<int>(after.count()));

  // The stranger met its shares of the notes on their way.
  EXPECT_NE(errors.find("Note not read: the notes on their way from this address take their share"),
            std::string::npos);
  EXPECT_GE(watched.versions.goodSeconds() * 10, kFullStoreSeconds * 9);
  EXPECT_GE(watched.notesSent, static_cast<std::size_t>(kFullStoreSeconds / 4));
  EXPECT_EQ(watched.notesRefused, 0u);
  EXPECT_LT(watched.slowestNote(), 5000ms);
  EXPECT_GT(watched.mostThreads, 0);
  EXPECT_LT(watched.mostThreads, kMostServerThreads);
  EXPECT_GT(watched.mostRssKb, 0);
  EXPECT_LT(watched.mostRssKb, kMostServerKb);
  EXPECT_TRUE(queriesSent);
  EXPECT_GE(goodWithQueries, 2);
  EXPECT_LT(rssWithQueries, kMostServerKb);
  EXPECT_LT(peak, kMostServerKb);
  EXPECT_LT(during, 1000ms);
  EXPECT_LT(after, 1000ms);
}

}  // namespace
}  // namespace quorix::server
