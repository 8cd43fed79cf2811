// Network discovery through the real program on the simulated LAN: the
// server finds the other PCs from its hosts file, pings them (a PC whose
// namespace is up answers through its kernel; one PC is told to ignore
// echo requests and stands for a switched-off machine), lists them, polls
// them, and lists the machines known only from its database folder after
// its first walk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixServer/testing/status_reply.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using platform::Socket;

constexpr const char* kDiscoveryServerPc = "dsrv";

class DiscoveryOnLan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    lan_ = lan::SimulatedLan::create({kDiscoveryServerPc, "pc1", "pc2", "pc3"}, why);
    ASSERT_TRUE(lan_) << why;
    folder_ = testing::lanServerFolder(*lan_, kDiscoveryServerPc);
    std::filesystem::create_directories(folder_ + "/data/quorixdb/db");
    for (const char* pc : {"pc1", "pc2"}) {
      clientPorts_[pc] = testing::openClientPort(*lan_, pc);
      ASSERT_TRUE(clientPorts_[pc].valid());
    }
  }

  void TearDown() override {
    server_.reset();
    lan_.reset();
  }

  void startServer() {
    std::string why;
    server_ = testing::startLanServer(*lan_, kDiscoveryServerPc, why);
    ASSERT_TRUE(server_) << why;
  }

  // The next datagram on the PC's client port; empty when none came in time.
  Bytes nextDatagram(const std::string& pc, std::chrono::milliseconds timeout, std::uint32_t* from = nullptr) {
    const Socket& socket = clientPorts_.at(pc);
    if (platform::waitReadable(socket.fd(), nullptr, timeout) != platform::WaitOutcome::Readable) return {};
    Bytes bytes(512);
    platform::ReceivedDatagram datagram;
    if (!platform::receiveDatagram(socket, bytes, datagram).ok()) return {};
    bytes.resize(datagram.size);
    if (from) *from = datagram.source.address;
    return bytes;
  }

  Bytes exchange(const std::string& pc, const Bytes& request) {
    return testing::exchangeWithServer(*lan_, kDiscoveryServerPc, pc, request);
  }

  std::string systemListText() {
    const Bytes reply = exchange("pc2", codeBytes(GET_SYS_LIST));
    ByteReader reader(reply);
    std::uint16_t code = 0;
    std::string text;
    if (reader.readU16(code) != DecodeError::None || code != GET_SYS_LIST ||
        reader.readString32(text, 4096) != DecodeError::None) {
      return "?";
    }
    return text;
  }

  std::map<std::string, testing::StatusEntry> states() {
    std::map<std::string, testing::StatusEntry> entries;
    EXPECT_TRUE(testing::decodeStatusReply(exchange("pc2", codeBytes(MACHINE_STATUS)), entries));
    return entries;
  }

  std::unique_ptr<lan::SimulatedLan> lan_;
  std::unique_ptr<lan::LanProcess> server_;
  std::string folder_;
  std::map<std::string, Socket> clientPorts_;
};

TEST_F(DiscoveryOnLan, FindsPingsAndPollsThePcsThenAddsTheDatabase) {
  // A machine known only from its record; its recorded address is loopback,
  // so nothing ever goes to it.
  query::testing::TestMachine testMachine;
  testMachine.computerName = "OldPC";
  testMachine.ipAddress = "127.0.0.1";
  const Bytes record = query::testing::BuildMachineRecordFile(testMachine);
  std::ofstream(folder_ + "/data/quorixdb/db/oldpc", std::ios::binary)
      .write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
  // pc3 is "switched off": its kernel ignores echo requests.
  ASSERT_EQ(lan::runCommand({"ip", "netns", "exec", lan_->pc("pc3").netns, "sysctl", "-q", "-w",
                             "net.ipv4.icmp_echo_ignore_all=1"}),
            0);
  startServer();

  // pc2 has no client: it is asked for its status, then its inventory, by the server.
  const std::uint32_t server = lan_->pc(kDiscoveryServerPc).address;
  std::vector<Bytes> polls;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (polls.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::uint32_t from = 0;
    const Bytes datagram = nextDatagram("pc2", 1s, &from);
    if (datagram == codeBytes(STATUS_POLL) || (datagram == codeBytes(SYSTEM_INFO) && !polls.empty())) {
      EXPECT_EQ(from, server);
      polls.push_back(datagram);
    }
  }
  EXPECT_EQ(polls, (std::vector<Bytes>{codeBytes(STATUS_POLL), codeBytes(SYSTEM_INFO)}));

  // The database folder comes in only after the first walk, which waits the
  // whole ping time-out for pc3: when oldpc shows, every PC is listed.
  std::string text;
  ASSERT_TRUE(eventually(
      [&] {
        text = systemListText();
        return text.find("oldpc;") != std::string::npos;
      },
      60s));
  EXPECT_EQ(text, "dsrv;oldpc;pc1;pc2;pc3;");

  // pc1's client answers the poll: it is alive. (It is sent again until
  // seen, since a walk may ping pc1 between the answer and the look.)
  Bytes alive = codeBytes(STATUS_POLL);
  alive.push_back(0x04);
  alive.push_back(0x10);
  EXPECT_TRUE(eventually([&] { return exchange("pc1", alive).empty() && states()["pc1"].state == CLIENT_ALIVE; }));

  const std::map<std::string, testing::StatusEntry> listed = states();
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_EQ(listed.at("dsrv").state, SYSTEM_DOWN);   // the server's own kernel answers
  EXPECT_EQ(listed.at("pc2").state, SYSTEM_DOWN);    // up, no client
  EXPECT_EQ(listed.at("pc3").state, SYSTEM_PINGED);  // no answer
  EXPECT_EQ(listed.at("oldpc").state, SYSTEM_PINGED);
  EXPECT_EQ(listed.at("oldpc").windowsName, "Windows 2000");

  const std::string errors = readText(folder_ + "/data/quorixdb/log/error.log");
  EXPECT_EQ(errors.find("PingIPAddr"), std::string::npos) << errors;
  EXPECT_TRUE(server_->running());
}

}  // namespace
}  // namespace quorix::server
