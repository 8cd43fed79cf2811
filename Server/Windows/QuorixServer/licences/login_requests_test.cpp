// The administrator requests end to end: a whole server in the test process
// on loopback ports of its own, its password file in a temporary folder.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include "Common/administrator_account.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/time/clock.h"
#include "Platform/network/tcp_stream.h"
#include "Server/Windows/QuorixServer/licences/password_file.h"
#include "Server/Windows/QuorixServer/core/server_core.h"
#include "Server/Windows/QuorixServer/testing/loopback_server.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"
#include "Server/Windows/QuorixServer/licences/software_test_support.h"
#include "Server/Windows/QuorixServer/licences/swinfo_file.h"
#include "Server/Windows/QuorixServer/core/tray_icon.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

class AdminRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    context().clock = &clock_;
    context().tray = &tray_;
    ASSERT_EQ(server_.start(), StartOutcome::Ready);
  }

  void TearDown() override {
    server_.stop();
  }

  ServerContext& context() { return folder_.context(); }

  // Sends the request and returns everything the server sends before it
  // closes the connection.
  Bytes exchange(const Bytes& request) {
    platform::Socket socket;
    EXPECT_TRUE(platform::connectTcp({platform::kLoopbackAddress, server_.tcpPort()}, 2000ms, socket).ok());
    EXPECT_TRUE(platform::sendAll(socket, request.data(), request.size(), 2000ms).ok());
    ::shutdown(socket.fd(), SHUT_WR);
    Bytes reply;
    std::uint8_t chunk[4096];
    for (;;) {
      const ssize_t got = ::recv(socket.fd(), chunk, sizeof chunk, 0);
      if (got <= 0) return reply;
      reply.insert(reply.end(), chunk, chunk + got);
    }
  }

  ServerTestFolder folder_;
  platform::FakeClock clock_{1711845000, 3600, TimeZoneInformation{}};
  HeadlessTray tray_;
  testing::LoopbackServer server_{folder_.context(), {.receiveTimeout = 500ms}};
};

const std::string kRightHash = HashPassword(kDefaultAdministratorPassword);

TEST_F(AdminRequests, StartUpCreatesTheDefaultAccount) {
  EXPECT_EQ(IsPasswordFilePresent(context()), 1u);
  EXPECT_EQ(ValidateUserPassword(context(), kAdministratorUserName, kRightHash), 1u);
}

struct LoginCase {
  const char* name;
  std::uint16_t code;
  std::string user;
  std::string hash;
  Bytes reply;
};

class LoginResults : public AdminRequests, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginResults, AreAnsweredWithTheExactReply) {
  const LoginCase& c = GetParam();
  EXPECT_EQ(exchange(loginRequest(c.code, c.user, c.hash).bytes()), c.reply);
}

INSTANTIATE_TEST_SUITE_P(
    AdminRequests, LoginResults,
    ::testing::Values(
        LoginCase{"ValidateRight", VALIDATE_PASSWORD, "admin", kRightHash, {0x24, 0x10, 0x00, 0x00}},
        LoginCase{"ValidateCapitals", VALIDATE_PASSWORD, "ADMIN", kRightHash, {0x24, 0x10, 0x00, 0x00}},
        LoginCase{"ValidateWrongHash", VALIDATE_PASSWORD, "admin", HashPassword("x"), {0x24, 0x10, 0xFC, 0xFF}},
        LoginCase{"ValidateClearPassword", VALIDATE_PASSWORD, "admin", "tavik", {0x24, 0x10, 0xFC, 0xFF}},
        LoginCase{"ValidateUnknownUser", VALIDATE_PASSWORD, "guest", kRightHash, {0x24, 0x10, 0xFD, 0xFF}},
        LoginCase{"GetWrongHash", GET_SOFTWARE_INFO, "admin", "QZ0000000000", {0x22, 0x10, 0xFC, 0xFF}},
        LoginCase{"SetUnknownUser", SET_SOFTWARE_INFO, "nobody", kRightHash, {0x23, 0x10, 0xFD, 0xFF}},
        LoginCase{"OverlongUserIsClosedUnanswered", VALIDATE_PASSWORD, std::string(257, 'a'), kRightHash, {}}),
    [](const auto& info) { return info.param.name; });

// Guessing is slowed down: after the first wrong logins of an address each
// wrong answer waits longer, but the answers stay what they are.
TEST_F(AdminRequests, WrongLoginsAreAnsweredMoreSlowlyWithTheSameReplies) {
  const Bytes wrong = loginRequest(VALIDATE_PASSWORD, "admin", HashPassword("guess")).take();
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(exchange(wrong), resultReply(VALIDATE_PASSWORD, 0xFFFC)) << i;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(exchange(loginRequest(GET_SOFTWARE_INFO, "nobody", kRightHash).bytes()),
            resultReply(GET_SOFTWARE_INFO, 0xFFFD));
  EXPECT_GE(std::chrono::steady_clock::now() - start, kFirstLoginDelay);
  const std::string errors = readText(folder_ / "data/quorixdb/log/error.log");
  EXPECT_NE(errors.find("\"PerformActionOnRequest\":Wrong logins from one address: answers slowed down:127.0.0.1 4 "
                        "wrong, 1000 ms each:"),
            std::string::npos)
      << errors;
  // The right password is answered as ever and clears the address's record.
  EXPECT_EQ(exchange(loginRequest(VALIDATE_PASSWORD, "admin", kRightHash).bytes()), resultReply(VALIDATE_PASSWORD, 0));
  EXPECT_EQ(exchange(wrong), resultReply(VALIDATE_PASSWORD, 0xFFFC));
  EXPECT_EQ(context().loginThrottle.wrongLogin(platform::kLoopbackAddress, LoginThrottle::Clock::now()).wrongLogins,
            2u);
}

TEST_F(AdminRequests, ABrokenPasswordFileAnswersError) {
  writeText(passwordFilePath(context()), std::string("\0\0\0\0\0\0\0\0", 8));  // entry count 0
  EXPECT_EQ(exchange(loginRequest(VALIDATE_PASSWORD, "admin", kRightHash).bytes()), resultReply(VALIDATE_PASSWORD, 0xFFFE));
  EXPECT_EQ(exchange(loginRequest(GET_SOFTWARE_INFO, "admin", kRightHash).bytes()), resultReply(GET_SOFTWARE_INFO, 0xFFFE));
}

struct TruncatedCase {
  const char* name;
  std::size_t keep;  // bytes of the request that are sent
};

class TruncatedLogin : public AdminRequests, public ::testing::WithParamInterface<TruncatedCase> {};

TEST_P(TruncatedLogin, IsClosedWithoutAReply) {
  Bytes request = loginRequest(VALIDATE_PASSWORD, "admin", kRightHash).take();
  request.resize(GetParam().keep);
  EXPECT_EQ(exchange(request), Bytes{});
}

INSTANTIATE_TEST_SUITE_P(AdminRequests, TruncatedLogin,
                         ::testing::Values(TruncatedCase{"CodeOnly", 2}, TruncatedCase{"HalfUserLength", 3},
                                           TruncatedCase{"InsideUser", 6}, TruncatedCase{"NoHashLength", 9},
                                           TruncatedCase{"InsideHash", 20}),
                         [](const auto& info) { return info.param.name; });

TEST_F(AdminRequests, TheTableIsSentAndChangedEndToEnd) {
  // No machine records yet: an empty table (count 0), and no file written.
  Bytes empty = resultReply(GET_SOFTWARE_INFO, kResultOk);
  empty.insert(empty.end(), 4, 0);
  EXPECT_EQ(exchange(loginRequest(GET_SOFTWARE_INFO, "admin", kRightHash).bytes()), empty);
  EXPECT_EQ(IsSoftwareInfoPresent(context()), 0u);

  writeText(context().settings.current().databasePath + "/pc1", recordBytes({"Editor"}));
  ByteWriter set = loginRequest(SET_SOFTWARE_INFO, "Admin", kRightHash);
  set.writeU32(0);  // no rows
  EXPECT_EQ(exchange(set.bytes()), resultReply(SET_SOFTWARE_INFO, kResultError));

  Bytes table = exchange(loginRequest(GET_SOFTWARE_INFO, "admin", kRightHash).bytes());
  Bytes expected = resultReply(GET_SOFTWARE_INFO, kResultOk);
  const std::vector<std::uint8_t> file = encodeSoftwareInfo({SwNode{0, "Editor", 1, 0, 0, "pc1;"}});
  expected.insert(expected.end(), file.begin() + 4, file.end());
  EXPECT_EQ(table, expected);

  set = loginRequest(SET_SOFTWARE_INFO, "admin", kRightHash);
  set.writeU32(1);
  set.writeU8(1);
  ASSERT_TRUE(set.writeString16("Editor"));
  set.writeU32(10);
  set.writeU32(12);
  EXPECT_EQ(exchange(set.bytes()), resultReply(SET_SOFTWARE_INFO, kResultOk));

  table = exchange(loginRequest(GET_SOFTWARE_INFO, "admin", kRightHash).bytes());
  expected = resultReply(GET_SOFTWARE_INFO, kResultOk);
  const std::vector<std::uint8_t> changed = encodeSoftwareInfo({SwNode{1, "Editor", 1, 10, 12, "pc1;"}});
  expected.insert(expected.end(), changed.begin() + 4, changed.end());
  EXPECT_EQ(table, expected);

  // A row cut short changes nothing and is answered with an error.
  set = loginRequest(SET_SOFTWARE_INFO, "admin", kRightHash);
  set.writeU32(1);
  set.writeU8(0);
  ASSERT_TRUE(set.writeString16("Editor"));
  EXPECT_EQ(exchange(set.bytes()), resultReply(SET_SOFTWARE_INFO, kResultError));
  set = loginRequest(SET_SOFTWARE_INFO, "admin", kRightHash);
  set.writeU32(0xFFFFFFFF);  // a count far over the cap
  EXPECT_EQ(exchange(set.bytes()), resultReply(SET_SOFTWARE_INFO, kResultError));
  EXPECT_EQ(exchange(loginRequest(GET_SOFTWARE_INFO, "admin", kRightHash).bytes()), expected);
}

TEST_F(AdminRequests, ATableLargerThanOnePieceArrivesAsOneReply) {
  std::vector<std::string> first, second;
  for (int i = 0; i < 2500; ++i) {
    first.push_back("Title-A-" + std::to_string(100000 + i) + "-xxxx");
    second.push_back("Title-B-" + std::to_string(100000 + i) + "-xxxx");
  }
  writeText(context().settings.current().databasePath + "/pc1", recordBytes(first));
  writeText(context().settings.current().databasePath + "/pc2", recordBytes(second));
  const Bytes table = exchange(loginRequest(GET_SOFTWARE_INFO, "admin", kRightHash).bytes());
  const std::string file = readText(softwareInfoFilePath(context()));
  ASSERT_GT(file.size(), 3u * 65535u);
  Bytes expected = resultReply(GET_SOFTWARE_INFO, kResultOk);
  expected.insert(expected.end(), file.begin() + 4, file.end());
  EXPECT_EQ(table, expected);
}

}  // namespace
}  // namespace quorix::server
