// Floods of log lines that differ from each other, against the real
// QuorixServer on the simulated LAN: one PC with many addresses asks for the
// machine information of a new invented name each time, and another PC
// sends one note to 2,000 names no PC has. Each line differs in its name or
// address, yet they are lines of a few kinds: the logs grow by a few lines
// a minute, nothing rotates, and the lines the server wrote at its start
// stay in error.log. The figures (lines and bytes each flood added to each
// log) are printed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <csignal>
#include <map>
#include <regex>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/eventually.h"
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

constexpr const char* kFloodCrowdPc = "crowd";
constexpr std::size_t kCrowdAddresses = 48;
constexpr int kRequestsPerAddress = 1000;                 // 48,000 in all
constexpr int kUnknownNames = 2000;
// The line the server writes into error.log at its start, from a limit in
// qxserver.conf that it cannot use.
constexpr const char* kStartLine = "\"ReadOptionsFromConfigFile\":Invalid parameter value ignored:MaxConnectionsPerAddress:0:";

Bytes inventedNameRequest(const std::string& name) {
  ByteWriter out;
  out.writeU16(MACHINE_INFO);
  EXPECT_TRUE(out.writeString16(name));
  return out.take();
}

// What a log holds: its bytes and lines, its old copy's too.
struct LogSize {
  std::size_t bytes = 0;
  std::size_t lines = 0;
  bool rotated = false;
};

class LogFloodOnLan : public ::testing::Test, protected testing::LanPeers {
 protected:
  void SetUp() override {
    if (std::string why = testing::whyLanTestCannotRun(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    ASSERT_TRUE(buildLan({testing::kLanServerPc, kFloodCrowdPc, "pc1"}, {"pc1"}, why)) << why;
    ASSERT_TRUE(testing::addCrowdAddresses(*lan_, kFloodCrowdPc, kCrowdAddresses, why)) << why;
    ASSERT_TRUE(startServer("MaxConnectionsPerAddress=lots\n", why)) << why;
  }

  void TearDown() override { tearDownPeers(); }

  std::string logPath(const std::string& name) const { return testing::serverDatabaseFolder(*lan_) + "/log/" + name; }
  LogSize sizeOf(const std::string& name) const {
    const std::string text = log(name) + log("old_" + name);
    return {text.size(), occurrencesIn(text, "\n"), std::filesystem::exists(logPath("old_" + name))};
  }
};

void printFigures(const char* flood, const std::map<std::string, std::pair<LogSize, LogSize>>& logs) {
  std::cout << flood << ":";
  for (const auto& [name, sizes] : logs) {
    std::cout << " " << name << " +" << sizes.second.lines - sizes.first.lines << " lines, +"
              << sizes.second.bytes - sizes.first.bytes << " bytes" << (sizes.second.rotated ? " (rotated)" : "")
              << ";";
  }
  std::cout << "\n";
}

TEST_F(LogFloodOnLan, FloodsOfLinesThatDifferLeaveTheStartLinesInErrorLog) {
  ASSERT_NE(log("error.log").find(kStartLine), std::string::npos) << log("error.log");

  // Machine information for a new invented name each time, from every
  // address of the crowd at once.
  std::map<std::string, std::pair<LogSize, LogSize>> figures;
  for (const char* name : {"error.log", "client.log"}) figures[name].first = sizeOf(name);
  std::atomic<int> answered{0};
  // Answered as an unknown machine: the code and an empty record.
  Bytes unknownMachine(4, 0);
  storeU16(unknownMachine.data(), MACHINE_INFO);
  const auto start = Clock::now();
  const std::uint32_t server = serverAddress();
  {
    testing::AddressCrowd crowd(*lan_, kFloodCrowdPc);
    crowd.start(kCrowdAddresses, [&](std::uint32_t local, std::size_t i) {
      const auto deadline = Clock::now() + 180s;
      for (int n = 0; n < kRequestsPerAddress && Clock::now() < deadline; ++n) {
        const std::string name = "no/such-" + std::to_string(i) + "-" + std::to_string(n * 7919);
        if (testing::exchangeFrom(local, server, inventedNameRequest(name)) == unknownMachine) ++answered;
      }
    });
    crowd.join();
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  for (const char* name : {"error.log", "client.log"}) figures[name].second = sizeOf(name);
  std::cout << answered.load() << " MACHINE_INFO requests for invented names from " << kCrowdAddresses
            << " addresses in " << took.count() << " ms\n";
  printFigures("MACHINE_INFO flood", figures);
  EXPECT_GE(answered.load(), static_cast<int>(kCrowdAddresses) * kRequestsPerAddress * 9 / 10);
  EXPECT_NE(log("error.log").find(kStartLine), std::string::npos) << "the start lines were rotated away";
  EXPECT_FALSE(figures["error.log"].second.rotated);
  EXPECT_FALSE(figures["client.log"].second.rotated);
  EXPECT_LT(figures["error.log"].second.lines - figures["error.log"].first.lines, 100u);

  // One note from pc1 to 2,000 names no PC has.
  testing::MessageSocket& pc1 = startClient("pc1");
  ASSERT_TRUE(announce("pc1"));
  std::string to;
  for (int i = 0; i < kUnknownNames; ++i) to += (i == 0 ? "" : ";") + std::string("ghost") + std::to_string(i);
  figures.clear();
  for (const char* name : {"error.log", "msg.log"}) figures[name].first = sizeOf(name);
  const Bytes reply = lan_->runIn("pc1", [&] {
    return testing::exchangeFrom(platform::kAnyAddress, server,
                        testing::senderBytes(MESSAGE, testing::makeNote(41, "pc1", to, testing::patternBytes(300, 41))));
  });
  EXPECT_EQ(reply, Bytes{});
  // The delivery report names every name as failed.
  ASSERT_TRUE(pc1.waitForConnections(1, 60s));
  DeliveryReport report;
  ASSERT_TRUE(testing::decodeAck(pc1.received().front(), report));
  EXPECT_EQ(occurrencesIn(report.failedTo, "ghost"), static_cast<std::size_t>(kUnknownNames));
  for (const char* name : {"error.log", "msg.log"}) figures[name].second = sizeOf(name);
  printFigures("Note to 2,000 unknown names", figures);
  EXPECT_NE(log("error.log").find(kStartLine), std::string::npos);
  EXPECT_FALSE(figures["error.log"].second.rotated);
  EXPECT_LT(figures["error.log"].second.lines - figures["error.log"].first.lines, 40u);
  EXPECT_LT(figures["msg.log"].second.lines - figures["msg.log"].first.lines, 40u);
  EXPECT_TRUE(server_->running());

  // The server ends: what it counted is in its summaries, with how many
  // lines and from how many addresses; every request has its line or its
  // count.
  server_->sendSignal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(server_->waitForExit(10s, status));
  EXPECT_EQ(status, 0);
  const std::string errors = log("error.log");
  const std::string invalid = "\"PerformActionOnRequest\":Invalid system name";
  std::uint64_t counted = 0;
  const std::regex summary(invalid + " \\(repeated (\\d+) more times? in the last minute, from (\\d+) addresses, "
                                     "\\d+ of them from 198\\.18\\.0\\.\\d+\\):\\*:22:");
  for (auto it = std::sregex_iterator(errors.begin(), errors.end(), summary); it != std::sregex_iterator(); ++it) {
    std::cout << "error.log: " << it->str() << "\n";
    counted += std::stoull((*it)[1].str());
    EXPECT_LE(std::stoul((*it)[2].str()), kCrowdAddresses);
  }
  EXPECT_EQ(occurrencesIn(errors, invalid + ":") + counted, static_cast<std::uint64_t>(answered.load()));
  EXPECT_NE(errors.find(" in the last minute, from " + std::to_string(kCrowdAddresses) + " addresses, "),
            std::string::npos);
  // Every address of the crowd is named in a line of its own.
  for (std::size_t i = 0; i < kCrowdAddresses; ++i) {
    const std::string address = platform::formatDotted(testing::crowdAddress(i));
    EXPECT_NE(errors.find(invalid + ":" + address + " "), std::string::npos) << address;
  }
  // The note's lines for its unknown names: counted as well.
  bool noteCounted = false;
  const std::regex anySummary("[^\n]* \\(repeated (\\d+) more times? in the last minute[^\n]*");
  for (const std::string& name : {std::string("error.log"), std::string("msg.log")}) {
    const std::string text = log(name);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), anySummary); it != std::sregex_iterator(); ++it) {
      if (it->str().find(invalid) != std::string::npos) continue;
      std::cout << name << ": " << it->str() << "\n";
      if (std::stoull((*it)[1].str()) >= kUnknownNames - 100) noteCounted = true;
    }
  }
  EXPECT_TRUE(noteCounted);
  EXPECT_NE(errors.find(kStartLine), std::string::npos);
}

// Fifteen PCs ask for the version within a few seconds, one request each:
// client.log names every one of them.
TEST_F(LogFloodOnLan, FifteenPcsAskingForTheVersionAreEachNamed) {
  constexpr std::size_t kPcs = 15;
  const std::uint32_t server = serverAddress();
  std::atomic<int> answered{0};
  {
    testing::AddressCrowd crowd(*lan_, kFloodCrowdPc);
    crowd.start(kPcs, [&](std::uint32_t local, std::size_t) {
      if (testing::exchangeFrom(local, server, codeBytes(GETVERSION)) == Bytes{0x00, 0x01}) ++answered;
    });
    crowd.join();
  }
  EXPECT_EQ(answered.load(), static_cast<int>(kPcs));
  const auto named = [&](std::size_t i) {
    return log("client.log").find("GETVERSION request; Client = " + platform::formatDotted(testing::crowdAddress(i)) +
                                  "\n") != std::string::npos;
  };
  EXPECT_TRUE(eventually([&] {
    for (std::size_t i = 0; i < kPcs; ++i) {
      if (!named(i)) return false;
    }
    return true;
  }, 10s));
  for (std::size_t i = 0; i < kPcs; ++i) {
    EXPECT_TRUE(named(i)) << platform::formatDotted(testing::crowdAddress(i)) << " is named nowhere:\n"
                          << log("client.log");
  }
}

}  // namespace
}  // namespace quorix::server
