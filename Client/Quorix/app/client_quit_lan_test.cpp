// The real client and QuorixServer on the simulated LAN: a client told to
// stop with SIGTERM runs its quit path and says goodbye (CLIENT_DOWN), so
// the server lists its PC as down at once.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/testing/eventually.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixServer/testing/status_reply.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;

TEST(ClientQuitOnLan, SigtermEndsTheClientAndTheServerListsItDownAtOnce) {
  if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
  std::string why;
  auto lan = lan::SimulatedLan::create({"office-srv", "desk1", "admin"}, why);
  ASSERT_TRUE(lan) << why;
  server::testing::LanServerOptions options;
  const std::string serverFolder = server::testing::lanServerFolder(*lan, "office-srv");
  options.environment = {"XDG_CONFIG_HOME=" + serverFolder + "/config", "HOME=" + serverFolder,
                         "QT_QPA_PLATFORM=offscreen"};
  auto server = server::testing::startLanServer(*lan, "office-srv", why, options);
  ASSERT_TRUE(server) << why;

  const std::string desk = lan->workFolder() + "/desk1";
  std::filesystem::create_directories(desk);
  auto client = lan->start("desk1", {QUORIX_PROGRAM},
                           {"QUORIX_SYSTEM_DIR=" + desk + "/sys", "QUORIX_DATA_ROOT=" + desk + "/data",
                            "QUORIX_RUNTIME_DIR=" + desk + "/run", "XDG_CONFIG_HOME=" + desk + "/config",
                            "HOME=" + desk, "QT_QPA_PLATFORM=offscreen"},
                           desk);
  ASSERT_TRUE(client);

  const auto stateOfDesk = [&]() -> std::uint16_t {
    std::uint8_t request[2];
    storeU16(request, MACHINE_STATUS);
    const auto reply = server::testing::exchangeWithServer(*lan, "office-srv", "admin", {request, request + 2});
    std::map<std::string, server::testing::StatusEntry> entries;
    if (!server::testing::decodeStatusReply(reply, entries) || entries.count("desk1") == 0) return 0;
    return entries["desk1"].state;
  };
  ASSERT_TRUE(quorix::testing::eventually([&] { return stateOfDesk() == CLIENT_ALIVE; }, 60s, 200ms))
      << client->standardError();

  client->sendSignal(SIGTERM);
  int status = -1;
  ASSERT_TRUE(client->waitForExit(20s, status)) << client->standardError();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(quorix::testing::eventually([&] { return stateOfDesk() == SYSTEM_DOWN; }, 3s, 100ms));
}

}  // namespace
}  // namespace quorix::client
