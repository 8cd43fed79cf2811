// QUERY_REQUEST through the real program on the simulated LAN: the exact
// reply bytes for a match, for no match, and for a malformed query.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/network/tcp_stream.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using query::testing::TestMachine;
using query::testing::TestQuery;

class QueryOnLan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    lan_ = lan::SimulatedLan::create({"qsrv", "qpc"}, why);
    ASSERT_TRUE(lan_) << why;
    folder_ = testing::lanServerFolder(*lan_, "qsrv");
    std::filesystem::create_directories(databaseFolder());
  }

  void TearDown() override {
    server_.reset();
    lan_.reset();
  }

  std::string databaseFolder() const { return folder_ + "/data/quorixdb/db"; }

  void writeMachine(const std::string& name, const TestMachine& machine) {
    const Bytes bytes = query::testing::BuildMachineRecordFile(machine);
    std::ofstream out(databaseFolder() + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Starts the server and waits (bounded) until it says it is up.
  void startServer() {
    std::string why;
    server_ = testing::startLanServer(*lan_, "qsrv", why);
    ASSERT_TRUE(server_) << "the server did not come up: " << why;
  }

  // Sends QUERY_REQUEST with the buffer and returns every byte of the reply.
  Bytes ask(const Bytes& queryBuffer) {
    const std::uint32_t server = lan_->pc("qsrv").address;
    return lan_->runIn("qpc", [&] {
      platform::Socket socket;
      Bytes reply;
      if (!platform::connectTcp({server, kServerTcpPort}, 3000ms, socket).ok()) return reply;
      ByteWriter request;
      request.writeU16(QUERY_REQUEST);
      request.writeU32(static_cast<std::uint32_t>(queryBuffer.size()));
      request.writeBytes(queryBuffer.data(), queryBuffer.size());
      if (!platform::sendAll(socket, request.bytes().data(), request.size()).ok()) return reply;
      std::uint8_t byte = 0;
      while (platform::receiveExact(socket, &byte, 1, 5000ms).ok()) reply.push_back(byte);
      return reply;
    });
  }

  std::unique_ptr<lan::SimulatedLan> lan_;
  std::unique_ptr<lan::LanProcess> server_;
  std::string folder_;
};

TEST_F(QueryOnLan, RepliesWithMatchingNamesNoMatchOrFailure) {
  TestMachine big, small;
  big.memoryMb = 512;
  small.memoryMb = 128;
  writeMachine("alpha", big);
  writeMachine("beta", small);
  writeMachine("gamma", big);
  startServer();

  TestQuery query;
  query.memoryMb = "512";
  const Bytes match = ask(query::testing::BuildQueryBuffer(query));
  EXPECT_EQ(match, (Bytes{0x09, 0x10, 11, 0, 'a', 'l', 'p', 'h', 'a', ';', 'g', 'a', 'm', 'm', 'a'}));

  query.memoryMb = "64";
  EXPECT_EQ(ask(query::testing::BuildQueryBuffer(query)), (Bytes{0x09, 0x10, 0, 0}));

  // A query cut short is a failed query, never a read past its end.
  Bytes cutShort = query::testing::BuildQueryBuffer(query);
  cutShort.resize(cutShort.size() / 2);
  EXPECT_EQ(ask(cutShort), (Bytes{0x10, 0x10}));
}

TEST_F(QueryOnLan, EmptyDatabaseFolderFailsTheQuery) {
  startServer();
  EXPECT_EQ(ask(query::testing::BuildQueryBuffer(TestQuery{})), (Bytes{0x10, 0x10}));
}

}  // namespace
}  // namespace quorix::server
