// The real QuorixServer on the simulated LAN, its store of undelivered
// notes scaled down to 100 notes, while a stranger floods it with small
// notes to invented names: from one address it gets that address's share
// of the notes and no more, so a real PC's notes to a PC that is off are
// still stored; from several addresses it fills the store, and a real PC's
// notes still reach the PCs that run, while one to a PC that is off is
// refused for that PC alone, with a notice to its sender.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/network/tcp_stream.h"
#include "Server/Windows/QuorixServer/testing/lan_peers.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using platform::Socket;
using testing::Bytes;
using testing::DeliveredNote;
using testing::MessageSocket;

using testing::kLanServerPc;

constexpr const char* kStranger = "stranger";
constexpr int kStrangerAddresses = 5;                        // 198.18.0.100 to 198.18.0.104
constexpr std::uint32_t kStoreNotes = 100;                   // UnsentStoreMaxNotes
constexpr std::uint32_t kAddressShare = kStoreNotes / 5;     // a fifth of them, as it is not set
constexpr std::size_t kFloodBody = 300;

class StoreShareOnLan : public ::testing::Test, protected testing::LanPeers {
 protected:
  void SetUp() override {
    if (std::string why = testing::whyLanTestCannotRun(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    ASSERT_TRUE(buildLan({kLanServerPc, kStranger, "pc1", "pc2", "pc3"}, {"pc1", "pc2", "pc3"}, why)) << why;
    ASSERT_TRUE(testing::addCrowdAddresses(*lan_, kStranger, static_cast<std::size_t>(kStrangerAddresses), why)) << why;
  }

  void TearDown() override { tearDownPeers(); }

  // Starts the server with its store scaled down to kStoreNotes notes.
  void startServer() {
    std::string why;
    ASSERT_TRUE(LanPeers::startServer("UnsentStoreMaxNotes=" + std::to_string(kStoreNotes) + "\n", why)) << why;
    ASSERT_TRUE(receive("pc1", SERVERUP, 20s)) << "no SERVERUP from the starting server";
  }

  // CLI_FINDSERVER from the PC, answered; then the server lists the PC.
  void announce(const std::string& pc) {
    ASSERT_TRUE(LanPeers::announce(pc, 5s)) << pc;
    ASSERT_TRUE(eventually([&] {
      const Bytes list = exchange("pc1", codeBytes(GET_SYS_LIST));
      return std::string(list.begin(), list.end()).find(pc) != std::string::npos;
    }, 20s)) << pc << " is not listed";
  }

  // One note from the stranger's address number `address` (0 to
  // kStrangerAddresses - 1) to a name no PC has; its connection closed
  // once the server is done with it.
  void strangerNote(int address, std::uint32_t id) {
    const std::uint32_t server = serverAddress();
    const Bytes note = testing::senderBytes(
        MESSAGE, testing::makeNote(id, kStranger, "ghost" + std::to_string(id), testing::patternBytes(kFloodBody, id)));
    Socket socket = testing::connectFromAddress(*lan_, kStranger, testing::crowdAddress(static_cast<std::size_t>(address)), server);
    ASSERT_TRUE(socket.valid()) << "note " << id;
    (void)platform::sendAll(socket, note.data(), note.size(), 5000ms);
    ::shutdown(socket.fd(), SHUT_WR);
    std::uint8_t byte = 0;
    while (platform::receiveExact(socket, &byte, 1, 10'000ms).ok()) {
    }
  }

  // count notes from the stranger's address, four connections at a time.
  void flood(int address, std::uint32_t firstId, std::uint32_t count) {
    std::atomic<std::uint32_t> next{firstId};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
      senders.emplace_back([&] {
        for (std::uint32_t id = next++; id < firstId + count; id = next++) strangerNote(address, id);
      });
    }
    for (std::thread& sender : senders) sender.join();
  }

  // Notes from pc1 to `to`, one after the other, each with a body of its own.
  std::map<std::uint32_t, Bytes> sendNotes(const std::string& to, std::uint32_t firstId, std::uint32_t count) {
    std::map<std::uint32_t, Bytes> sent;
    for (std::uint32_t id = firstId; id < firstId + count; ++id) {
      sent[id] = testing::patternBytes(2000, id);
      EXPECT_EQ(exchange("pc1", testing::senderBytes(MESSAGE, testing::makeNote(id, "pc1", to, sent[id]))), Bytes{});
    }
    return sent;
  }

  // The notes with these ids and bodies the PC received, by id.
  std::set<std::uint32_t> received(const std::string& pc, const std::map<std::uint32_t, Bytes>& sent) const {
    std::set<std::uint32_t> ids;
    for (const Bytes& bytes : clients_.at(pc)->received()) {
      DeliveredNote note;
      if (!testing::decodeDeliveredNote(bytes, note)) continue;
      const auto found = sent.find(note.noteId);
      if (found != sent.end() && found->second == note.body) ids.insert(note.noteId);
    }
    return ids;
  }
  // The notes whose reports pc1 received naming failedTo as not reached.
  std::set<std::uint32_t> reported(const std::string& failedTo) const {
    std::set<std::uint32_t> ids;
    for (const Bytes& bytes : clients_.at("pc1")->received()) {
      DeliveryReport report;
      if (testing::decodeAck(bytes, report) && report.failedTo == failedTo) ids.insert(report.noteId);
    }
    return ids;
  }
  std::size_t notesHolding(const std::string& pc, const std::string& text) const {
    std::size_t count = 0;
    for (const Bytes& bytes : clients_.at(pc)->received()) {
      DeliveredNote note;
      count += testing::decodeDeliveredNote(bytes, note) &&
               std::string(note.body.begin(), note.body.end()).find(text) != std::string::npos;
    }
    return count;
  }

  static std::set<std::uint32_t> idsOf(const std::map<std::uint32_t, Bytes>& sent) {
    std::set<std::uint32_t> ids;
    for (const auto& [id, body] : sent) ids.insert(id);
    return ids;
  }

};

TEST_F(StoreShareOnLan, AFloodFromOneAddressTakesItsShareAndAFullStoreStillDeliversToRunningPcs) {
  startServer();
  startClient("pc1");
  startClient("pc2");
  announce("pc1");
  announce("pc2");
  announce("pc3");  // known to the server, but its client does not run

  // The stranger floods from one address: notes of 300 bytes, each to a
  // name no PC has, a few more than the store holds (10,050 to a store of
  // 10,000 notes, scaled down).
  const std::uint32_t floodNotes = kStoreNotes + 1;
  const auto started = std::chrono::steady_clock::now();
  flood(0, 100'000, floodNotes);
  const auto floodTime = std::chrono::steady_clock::now() - started;
  EXPECT_NE(log("error.log").find("Note not stored: the notes from this address would pass their share of the store"),
            std::string::npos);

  // pc1's notes to pc2, which runs, all arrive; those to pc3, which is off,
  // are stored: their reports name pc3, and no notice comes.
  const std::map<std::uint32_t, Bytes> toRunning = sendNotes("pc2", 1, 10);
  const std::map<std::uint32_t, Bytes> toAbsent = sendNotes("pc3", 101, 10);
  EXPECT_TRUE(eventually([&] { return received("pc2", toRunning) == idsOf(toRunning); }, 20s))
      << received("pc2", toRunning).size() << " of 10 arrived";
  EXPECT_TRUE(eventually([&] { return reported("pc3;") == idsOf(toAbsent); }, 20s))
      << reported("pc3;").size() << " of 10 stored";
  const std::size_t storedForAbsent = reported("pc3;").size();
  EXPECT_EQ(notesHolding("pc1", "Note not kept"), 0u);

  // The stranger's other addresses each take their share too, until the
  // store holds its most notes: then pc1's notes to pc2 still all arrive,
  // and one to pc2 and pc3 reaches pc2, while pc1 is told pc3 will not get it.
  for (int address = 1; address < kStrangerAddresses; ++address) {
    flood(address, 100'000 + static_cast<std::uint32_t>(address) * 1000, kAddressShare);
  }
  EXPECT_NE(log("error.log").find("Note not stored: the store of undelivered notes holds its most notes"),
            std::string::npos);
  const std::map<std::uint32_t, Bytes> whenFull = sendNotes("pc2", 201, 10);
  const std::map<std::uint32_t, Bytes> toBoth = sendNotes("pc2;pc3", 301, 1);
  std::map<std::uint32_t, Bytes> toPc2 = whenFull;
  toPc2.insert(toBoth.begin(), toBoth.end());
  EXPECT_TRUE(eventually([&] { return received("pc2", toPc2) == idsOf(toPc2); }, 20s))
      << received("pc2", toPc2).size() << " of 11 arrived when the store was full";
  EXPECT_TRUE(eventually([&] {
    return notesHolding("pc1", "could not be kept for \\b pc3\\b0 : the store of undelivered notes holds as many "
                               "notes as it may") == 1;
  }, 20s));

  // pc3 comes up: the notes stored for it arrive whole.
  startClient("pc3");
  announce("pc3");
  EXPECT_TRUE(eventually([&] { return received("pc3", toAbsent) == idsOf(toAbsent); }, 20s))
      << received("pc3", toAbsent).size() << " of 10 delivered late";
  EXPECT_TRUE(received("pc3", toBoth).empty());

  std::cout << "flood of " << floodNotes << " notes of " << kFloodBody << " bytes from one address in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(floodTime).count() << " ms (share "
            << kAddressShare << " of " << kStoreNotes << " notes); then " << received("pc2", toRunning).size()
            << " of 10 notes to a running PC arrived, " << storedForAbsent
            << " of 10 to an absent PC were stored; with the store full, " << received("pc2", toPc2).size()
            << " of 11 to a running PC arrived\n";
  EXPECT_TRUE(server_->running());
}

}  // namespace
}  // namespace quorix::server
