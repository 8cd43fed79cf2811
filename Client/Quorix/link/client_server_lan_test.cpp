// The real Quorix client and the real QuorixServer on the simulated LAN: the
// client finds the server, answers its inventory poll, and the server's
// database then answers MACHINE_INFO and queries for that PC.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "Client/Quorix/app/companion_event.h"
#include "Common/byte_codec.h"
#include "Common/inventory_reader.h"
#include "Common/wire_codes.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/named_event.h"
#include "Platform/paths.h"
#include "Platform/tcp_stream.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

class ClientAndServerOnLan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    lan_ = lan::SimulatedLan::create({"office-srv", "desk1", "admin"}, why);
    ASSERT_TRUE(lan_) << why;
  }

  void TearDown() override {
    programs_.clear();
    // A killed client leaves its companion event's name behind.
    for (const std::string& folder : clientFolders_) {
      platform::setPathRootsForTesting({folder + "/sys", folder + "/data", folder + "/run"});
      EXPECT_TRUE(platform::removeNamedEvent(kCompanionEventName).ok());
      platform::clearPathRootsForTesting();
    }
    lan_.reset();
  }

  // The folder of the PC's program (the server's default folder too).
  std::string folderOf(const std::string& pc) const { return server::testing::lanServerFolder(*lan_, pc); }

  // What a program of the PC keeps besides its roots: its settings and home
  // under the PC's folder, and no display.
  std::vector<std::string> desktopOf(const std::string& pc) const {
    const std::string folder = folderOf(pc);
    return {"XDG_CONFIG_HOME=" + folder + "/config", "HOME=" + folder, "QT_QPA_PLATFORM=offscreen"};
  }

  // Starts the server in the PC and waits until it serves.
  void startServer(const std::string& pc) {
    server::testing::LanServerOptions options;
    options.environment = desktopOf(pc);
    std::string why;
    auto process = server::testing::startLanServer(*lan_, pc, why, options);
    ASSERT_TRUE(process) << why;
    programs_.push_back(std::move(process));
  }

  void startClient(const std::string& pc) {
    const std::string folder = folderOf(pc);
    clientFolders_.push_back(folder);
    std::filesystem::create_directories(folder);
    std::vector<std::string> environment = {"QUORIX_SYSTEM_DIR=" + folder + "/sys",
                                            "QUORIX_DATA_ROOT=" + folder + "/data",
                                            "QUORIX_RUNTIME_DIR=" + folder + "/run"};
    for (const std::string& entry : desktopOf(pc)) environment.push_back(entry);
    auto process = lan_->start(pc, {QUORIX_PROGRAM}, environment, folder);
    ASSERT_TRUE(process);
    programs_.push_back(std::move(process));
  }

  // One request from the admin PC; every byte of the reply.
  Bytes request(const Bytes& bytes) {
    const std::uint32_t server = lan_->pc("office-srv").address;
    return lan_->runIn("admin", [&] {
      Bytes reply;
      platform::Socket socket;
      if (!platform::connectTcp({server, kServerTcpPort}, 3000ms, socket).ok()) return reply;
      if (!platform::sendAll(socket, bytes.data(), bytes.size()).ok()) return reply;
      std::uint8_t byte = 0;
      while (platform::receiveExact(socket, &byte, 1, 5000ms).ok()) reply.push_back(byte);
      return reply;
    });
  }

  Bytes machineInfo(const std::string& name) {
    ByteWriter w;
    w.writeU16(MACHINE_INFO);
    EXPECT_TRUE(w.writeString16(name));
    return request(w.bytes());
  }

  std::unique_ptr<lan::SimulatedLan> lan_;
  std::vector<std::unique_ptr<lan::LanProcess>> programs_;
  std::vector<std::string> clientFolders_;
};

TEST_F(ClientAndServerOnLan, ClientInventoryReachesTheServerDatabase) {
  startServer("office-srv");
  startClient("desk1");

  // The client announces itself, is polled, and uploads its inventory; the
  // record then answers MACHINE_INFO (bounded wait: the upload includes the
  // processor-speed measurement).
  Bytes reply;
  quorix::testing::eventually(
      [&] {
        reply = machineInfo("desk1");
        return reply.size() > 4;
      },
      60s, 500ms);
  ASSERT_GT(reply.size(), 4u) << "no inventory stored for desk1";
  ByteReader reader(reply);
  std::uint16_t code = 0, items = 0;
  ASSERT_EQ(reader.readU16(code), DecodeError::None);
  ASSERT_EQ(reader.readU16(items), DecodeError::None);
  EXPECT_EQ(code, MACHINE_INFO);
  EXPECT_EQ(items, 2);
  // The items are the client's InventoryBuffer as stored.
  ByteWriter buffer;
  buffer.writeU16(items);
  buffer.writeBytes(reply.data() + 4, reply.size() - 4);
  InventoryReport report;
  ASSERT_EQ(readInventoryBuffer(buffer.bytes(), report), InventoryReadError::None);
  EXPECT_EQ(report.computerName, "desk1");
  EXPECT_EQ(report.ipAddress, lan_->pc("desk1").dotted);

  // A query that names the PC finds it.
  query::testing::QuerySpec querySpec;
  querySpec.computerName = "desk1";
  const Bytes query = query::testing::BuildQueryBuffer(querySpec);
  ByteWriter ask;
  ask.writeU16(QUERY_REQUEST);
  ask.writeU32(static_cast<std::uint32_t>(query.size()));
  ask.writeBytes(query.data(), query.size());
  EXPECT_EQ(request(ask.bytes()), (Bytes{0x09, 0x10, 5, 0, 'd', 'e', 's', 'k', '1'}));
}

}  // namespace
}  // namespace quorix::client
