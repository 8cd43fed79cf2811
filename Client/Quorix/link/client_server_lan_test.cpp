// The real Quorix client and the real QuorixServer on the simulated LAN: the
// client finds the server, answers its inventory poll, and the server's
// database then answers MACHINE_INFO and queries for that PC.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "Client/Quorix/link/client_lan_fixture.h"
#include "Common/byte_codec.h"
#include "Common/inventory_reader.h"
#include "Common/wire_codes.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/processes/named_event.h"
#include "Platform/files/paths.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

class ClientAndServerOnLan : public testing::ClientLanFixture {
 protected:
  ClientAndServerOnLan() : ClientLanFixture({"office-srv", "desk1", "admin"}) {}

  void startClient(const std::string& pc) { ClientLanFixture::startClient(QUORIX_PROGRAM, pc); }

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
  query::testing::TestQuery wanted;
  wanted.computerName = "desk1";
  const Bytes query = query::testing::BuildQueryBuffer(wanted);
  ByteWriter ask;
  ask.writeU16(QUERY_REQUEST);
  ask.writeU32(static_cast<std::uint32_t>(query.size()));
  ask.writeBytes(query.data(), query.size());
  EXPECT_EQ(request(ask.bytes()), (Bytes{0x09, 0x10, 5, 0, 'd', 'e', 's', 'k', '1'}));
}

}  // namespace
}  // namespace quorix::client
