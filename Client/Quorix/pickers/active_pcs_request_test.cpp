#include "Client/Quorix/pickers/active_pcs_request.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "Client/Quorix/settings/client_log.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;

// Answers one connection on 127.0.0.1 with the reply bytes.
class OneReplyServer {
 public:
  explicit OneReplyServer(std::vector<std::uint8_t> reply) {
    EXPECT_TRUE(platform::openListener({platform::kLoopbackAddress, 0}, 1, listener_).ok());
    platform::Ipv4Endpoint local;
    platform::localEndpoint(listener_, local);
    port_ = local.port;
    thread_ = std::thread([this, reply = std::move(reply)] {
      platform::Socket connection;
      platform::Ipv4Endpoint peer;
      int error = 0;
      quorix::testing::eventually(
          [&] { return platform::acceptConnection(listener_, connection, peer, error) == platform::AcceptCode::Accepted; },
          5s, 5ms);
      std::uint8_t code[2];
      if (platform::receiveExact(connection, code, 2, 2000ms).ok()) request_ = loadU16(code);
      platform::sendAll(connection, reply.data(), reply.size());
    });
  }
  ~OneReplyServer() { thread_.join(); }
  std::uint16_t port() const { return port_; }
  std::uint16_t request() const { return request_; }

 private:
  platform::Socket listener_;
  std::uint16_t port_ = 0;
  std::uint16_t request_ = 0;
  std::thread thread_;
};

std::vector<std::uint8_t> reply(std::uint16_t code, std::uint32_t length, const std::string& text) {
  ByteWriter w;
  w.writeU16(code);
  w.writeU32(length);
  w.writeBytes(text);
  return w.take();
}

// Every test logs into a folder of its own.
class ActivePcsRequest : public ::testing::Test {
 protected:
  void SetUp() override { RememberWorkingDirectory(dir_.path()); }
  std::string log() const {
    std::ifstream in(dir_.path() + "/QuorixCliLog");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  quorix::testing::TempFolder dir_{"qx_pcs"};
};

TEST_F(ActivePcsRequest, ReadsTheListOfTheReply) {
  OneReplyServer server(reply(GET_SYS_LIST, 12, "desk1;admin;"));
  std::string list;
  ASSERT_EQ(RequestActivePcs(platform::kLoopbackAddress, server.port(), 2000ms, list), 1);
  EXPECT_EQ(list, "desk1;admin;");
}

struct BadReplyCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

class BadReplies : public ActivePcsRequest, public ::testing::WithParamInterface<BadReplyCase> {};

TEST_P(BadReplies, FailAndAreLogged) {
  {
    OneReplyServer server(GetParam().bytes);
    std::string list = "unchanged";
    EXPECT_EQ(RequestActivePcs(platform::kLoopbackAddress, server.port(), 500ms, list), 0);
    EXPECT_EQ(list, "unchanged");
  }
  EXPECT_NE(log().find("Socket Error! Unable to Create Socket!"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Replies, BadReplies,
                         ::testing::Values(BadReplyCase{"WrongCode", reply(0x2007, 3, "a;b")},
                                           BadReplyCase{"ZeroLength", reply(GET_SYS_LIST, 0, "")},
                                           BadReplyCase{"OverCap", reply(GET_SYS_LIST, kMaxActivePcList + 1, "x")},
                                           BadReplyCase{"CutShort", reply(GET_SYS_LIST, 10, "abc")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivePcsRequest, NoServerKnownFails) {
  std::string list;
  EXPECT_EQ(RequestActivePcs(0, 6501, 100ms, list), 0);
  EXPECT_NE(log().find("Socket Error! Unable to Create Socket!"), std::string::npos);
}

}  // namespace
}  // namespace quorix::client
