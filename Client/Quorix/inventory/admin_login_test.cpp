#include "Client/Quorix/inventory/admin_login.h"

#include <gtest/gtest.h>

#include <ostream>

#include "Client/Quorix/inventory/request_test_support.h"
#include "Client/Quorix/inventory/scripted_server.h"
#include "Common/administrator_account.h"
#include "Common/wire_codes.h"

namespace quorix::client {
namespace {

using testing::Bytes;
using testing::ScriptedServer;

Bytes loginRequest(const std::string& user, const std::string& hash) {
  return testing::loginRequest(VALIDATE_PASSWORD, user, hash);
}

TEST(HashPassword, IsTheDesCryptWithTheFixedSalt) {
  std::string text = "tavik";
  EXPECT_EQ(CAdminLogin::HashPassword(text), 1);
  EXPECT_EQ(text.size(), 13u);
  EXPECT_EQ(text.substr(0, 2), "QZ");
  EXPECT_EQ(text.find("tavik"), std::string::npos);
  // Only the first 8 characters count; the empty password has a hash too.
  std::string a = "abcdefgh1", b = "abcdefgh2", empty;
  CAdminLogin::HashPassword(a);
  CAdminLogin::HashPassword(b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(CAdminLogin::HashPassword(empty), 1);
  EXPECT_EQ(empty.size(), 13u);
  std::string again = "tavik";
  CAdminLogin::HashPassword(again);
  EXPECT_EQ(again, text);
}

struct LoginCase {
  const char* name;
  Bytes reply;
  int result;
  const char* box;  // "" for none
  platform::MessageBoxIcon icon;
};
void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

constexpr auto kNoIcon = platform::MessageBoxIcon::None;
constexpr auto kInfo = platform::MessageBoxIcon::Information;

const LoginCase kLogins[] = {
    {"Accepted", {0x24, 0x10, 0x00, 0x00}, 1, "", kNoIcon},
    {"WrongPassword", {0x24, 0x10, 0xFC, 0xFF}, 0, "Authentication failed, please verify the password.", kNoIcon},
    {"UnknownUser", {0x24, 0x10, 0xFD, 0xFF}, 0, "Invalid user name.", kNoIcon},
    {"ServerError", {0x24, 0x10, 0xFE, 0xFF}, 0, "An unexpected error occured", kNoIcon},
    {"OtherRefusal", {0x24, 0x10, 0x07, 0x00}, 0, "An unexpected error occured", kNoIcon},
    {"OtherCode", {0x23, 0x10, 0x00, 0x00}, 0, "Quorix server is not responding.", kInfo},
    {"ClosedAfterTheCode", {0x24, 0x10}, 0, "Quorix server is not responding.", kInfo},
    {"ClosedAtOnce", {}, 0, "Quorix server is not responding.", kInfo},
};

class LoginTest : public ::testing::TestWithParam<LoginCase> {};

TEST_P(LoginTest, SendsTheLoginBlockAndShowsWhyItFailed) {
  std::string hash = "secret";
  ASSERT_EQ(CAdminLogin::HashPassword(hash), 1);
  const Bytes expected = loginRequest(kAdministratorUserName, hash);
  ScriptedServer server(testing::readExactly(expected.size()), GetParam().reply);
  testing::RecordedBoxes boxes;
  CAdminLogin login([port = server.port()] { return testing::loopbackTarget(port); });
  EXPECT_EQ(login.Login(AdminUserName(), hash), GetParam().result);
  EXPECT_EQ(server.received(), expected);
  const std::string box = GetParam().box;
  if (box.empty()) {
    EXPECT_TRUE(boxes.texts.empty());
  } else {
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], box);
    EXPECT_EQ(boxes.icons[0], GetParam().icon);
  }
}

INSTANTIATE_TEST_SUITE_P(AdminLogin, LoginTest, ::testing::ValuesIn(kLogins),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdminLogin, WithoutAServerTheConnectFails) {
  testing::RecordedBoxes boxes;
  CAdminLogin noServer([] { return ServerTarget{0, kServerTcpPort, std::chrono::milliseconds(300)}; });
  EXPECT_EQ(noServer.Login(AdminUserName(), "QZ"), 0);
  CAdminLogin refused([] { return testing::loopbackTarget(testing::closedPort()); });
  EXPECT_EQ(refused.Login(AdminUserName(), "QZ"), 0);
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Socket Error. Unable to Connect.",
                                                   "Socket Error. Unable to Connect."}));
  EXPECT_EQ(boxes.icons[0], kInfo);
}

TEST(AdminLogin, TheHashBelongsToTheServerConnection) {
  EXPECT_EQ(AdminUserName(), kAdministratorUserName);
  EXPECT_EQ(AdminPasswordHash(), "");  // no link: logged out
  SetAdminPasswordHash("QZabc");       // and nothing to keep it in
  EXPECT_EQ(CurrentAdminCredentials().passwordHash, "");
}

}  // namespace
}  // namespace quorix::client
