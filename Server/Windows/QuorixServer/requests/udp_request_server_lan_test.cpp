// Discovery under a flood: the real QuorixServer, with 3,320 notes in its
// undelivered-note store, gets 20,000 CLI_FINDSERVER datagrams a second
// from 151 addresses of one PC for five seconds. A real client that asks
// for the server meanwhile is answered in nearly every half second, and a
// PC that announces itself gets its stored notes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/compound/compound.h"
#include "Platform/network/datagram.h"
#include "Platform/files/file_io.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixServer/relay/unsent_records.h"
#include "Server/Windows/QuorixServer/testing/lan_peers.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::Socket;

using testing::kLanServerPc;

constexpr const char* kFlooder = "flooder";
constexpr int kFloodAddresses = 151;              // 198.18.0.100 to 198.18.0.250

// Writes a store of notes from pc1, count for `to`, each with a body file
// of its own, as a server would have left it.
void writeStore(const std::string& unsentFolder, const std::string& to, int first, int count) {
  std::filesystem::create_directories(unsentFolder);
  compound::Storage store;
  const std::string path = unsentFolder + "/UnSentMsg";
  compound::Result result = compound::openFile(path, compound::Access::readWrite, store);
  if (result == compound::Result::fileNotFound) {
    result = compound::createFile(path, compound::CreateMode::failIfExists, store);
  }
  ASSERT_EQ(result, compound::Result::ok);
  const auto now = static_cast<std::uint32_t>(std::time(nullptr));
  for (int i = first; i < first + count; ++i) {
    const std::string body = std::to_string(1'000'000 + i);
    const std::string text = "note " + std::to_string(i);
    std::ofstream(unsentFolder + "/" + body, std::ios::binary) << text;
    MessageRecord record;
    record.noteId = static_cast<std::uint32_t>(i);
    record.version = kClientNoteVersion;
    record.receiveTime = now;
    record.sender = "pc1";
    record.to = to;
    record.header = testing::patternBytes(61, static_cast<unsigned>(i));
    record.bodyLength = static_cast<std::uint32_t>(text.size());
    record.bodyPath = unsentFolder + "/" + body;
    record.failedTo = to + ";";
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(PackNoteRecord(record, bytes), 1);
    compound::Stream stream;
    ASSERT_EQ(store.createStream(NarrowToWide(std::to_string(i)), compound::CreateMode::failIfExists, stream),
              compound::Result::ok);
    std::size_t done = 0;
    ASSERT_EQ(stream.write(bytes.data(), bytes.size(), done), compound::Result::ok);
  }
  ASSERT_EQ(store.release(), compound::Result::ok);
}

TEST(DiscoveryFlood, TheServerIsFoundAndStoredNotesGoOutWhile151AddressesFloodIt) {
  if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  std::string why;
  std::unique_ptr<lan::SimulatedLan> lan = lan::SimulatedLan::create({kLanServerPc, kFlooder, "pc1", "pc2"}, why);
  ASSERT_TRUE(lan) << why;
  // The flooder's 151 more addresses.
  ASSERT_TRUE(testing::addCrowdAddresses(*lan, kFlooder, kFloodAddresses, why)) << why;
  const std::string unsentFolder = testing::lanServerFolder(*lan, kLanServerPc) + "/data/quorixdb/UnSentMsg";
  writeStore(unsentFolder, "pc9", 0, 3300);  // pc9 never comes
  writeStore(unsentFolder, "pc2", 3300, 20);
  std::unique_ptr<lan::LanProcess> server = testing::startLanServer(*lan, kLanServerPc, why);
  ASSERT_TRUE(server) << why;
  const std::uint32_t serverAddress = lan->pc(kLanServerPc).address;

  std::vector<Socket> flooders = lan->runIn(kFlooder, [] {
    std::vector<Socket> sockets;
    for (int i = 0; i < kFloodAddresses; ++i) {
      Socket socket;
      if (platform::openDatagramSocket({testing::crowdAddress(static_cast<std::size_t>(i)), 0}, false, socket)
              .ok()) {
        sockets.push_back(std::move(socket));
      }
    }
    return sockets;
  });
  ASSERT_EQ(flooders.size(), static_cast<std::size_t>(kFloodAddresses));
  std::atomic<bool> flooding{true};
  std::atomic<std::uint64_t> floodSent{0};
  const auto floodStart = Clock::now();
  std::thread flood([&] {
    // 200 datagrams every 10 ms, from each address in turn, for at most 20 s.
    const auto end = Clock::now() + 20s;
    std::size_t next = 0;
    while (flooding && Clock::now() < end) {
      const auto due = Clock::now() + 10ms;
      for (int i = 0; i < 200; ++i) {
        if (platform::sendDatagram(flooders[next], {serverAddress, kServerUdpPort}, codeBytes(CLI_FINDSERVER)).ok()) {
          ++floodSent;
        }
        next = (next + 1) % flooders.size();
      }
      std::this_thread::sleep_until(due);
    }
  });
  struct StopFlood {
    std::atomic<bool>& flooding;
    std::thread& flood;
    ~StopFlood() {
      flooding = false;
      if (flood.joinable()) flood.join();
    }
  } stopFlood{flooding, flood};

  // pc1 asks for the server every 100 ms for five seconds.
  const Socket pc1 = testing::openClientPort(*lan, "pc1");
  ASSERT_TRUE(pc1.valid());
  int answeredHalves = 0;
  constexpr int kHalves = 10;
  for (int half = 0; half < kHalves; ++half) {
    const auto end = Clock::now() + 500ms;
    bool answered = false;
    while (Clock::now() < end) {
      (void)platform::sendDatagram(pc1, {serverAddress, kServerUdpPort}, codeBytes(CLI_FINDSERVER));
      answered = testing::receiveCode(pc1, SERVER_REPLY, 100ms) || answered;
    }
    answeredHalves += answered;
  }
  EXPECT_GE(answeredHalves * 10, kHalves * 9) << answeredHalves << " of " << kHalves << " half seconds answered";

  // pc2 starts during the flood: its 20 stored notes arrive.
  Socket listener =
      lan->runIn("pc2", [] { return testing::openTestListener({platform::kAnyAddress, kClientTcpPort}); });
  ASSERT_TRUE(listener.valid());
  testing::MessageSocket pc2Inbox(std::move(listener));
  const Socket pc2 = testing::openClientPort(*lan, "pc2");
  ASSERT_TRUE(pc2.valid());
  bool found = false;
  for (int attempt = 0; attempt < 20 && !found; ++attempt) {
    (void)platform::sendDatagram(pc2, {serverAddress, kServerUdpPort}, codeBytes(CLI_FINDSERVER));
    found = testing::receiveCode(pc2, SERVER_REPLY, 500ms);
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(pc2Inbox.waitForConnections(20, 30s)) << pc2Inbox.connections() << " of 20 stored notes arrived";
  flooding = false;
  flood.join();
  // The flood ran at a quarter of its 20,000 a second at least: on busy
  // cores the test's own sender keeps no closer to its pace.
  const auto floodSeconds =
      std::chrono::duration<double>(Clock::now() - floodStart).count();
  std::cout << floodSent.load() << " CLI_FINDSERVER datagrams in " << floodSeconds << " s; pc1 answered in "
            << answeredHalves << " of " << kHalves << " half seconds\n";
  EXPECT_GT(static_cast<double>(floodSent.load()), 5000.0 * floodSeconds);
  EXPECT_TRUE(server->running());
  pc2Inbox.stop();
}

}  // namespace
}  // namespace quorix::server
