// The real QuorixServer started in a PC of the simulated LAN on the folders
// an earlier run left, one of which can no longer be written (mounted
// read-only for the server alone, inside its own mount namespace): the
// start says why on the standard error stream and ends with the failing
// call's error number, instead of running on with nothing it can keep.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "Platform/lan/lan_harness.h"
#include "Server/Windows/QuorixServer/testing/lan_peers.h"
#include "Server/Windows/QuorixServer/testing/lan_server.h"
#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;

using testing::kLanServerPc;

class StartFoldersOnLan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    lan_ = lan::SimulatedLan::create({kLanServerPc}, why);
    ASSERT_TRUE(lan_) << why;
    folder_ = testing::lanServerFolder(*lan_, kLanServerPc);
  }
  void TearDown() override { lan_.reset(); }

  std::unique_ptr<lan::SimulatedLan> lan_;
  std::string folder_;
};

TEST_F(StartFoldersOnLan, AFolderOfAnEarlierRunThatCannotBeWrittenEndsTheStartWithItsReason) {
  // The earlier run: the server's folder, its logs, database and files.
  {
    std::string why;
    std::unique_ptr<lan::LanProcess> earlier = testing::startLanServer(*lan_, kLanServerPc, why);
    ASSERT_TRUE(earlier) << why;
    earlier->sendSignal(SIGTERM);
    int status = -1;
    ASSERT_TRUE(earlier->waitForExit(10s, status));
    ASSERT_EQ(status, 0);
  }
  const std::string quorixdb = folder_ + "/data/quorixdb";
  ASSERT_TRUE(std::filesystem::exists(quorixdb + "/preferences"));
  ASSERT_TRUE(std::filesystem::is_directory(quorixdb + "/db"));
  const std::string serverLog = readText(quorixdb + "/log/server.log");

  const struct {
    const char* name;
    std::string readOnly;  // the folder mounted read-only
    std::string reason;    // what the start says
  } cases[] = {
      {"the whole data root", folder_ + "/data", "Unable to write to directory " + quorixdb},
      {"the database folder alone", quorixdb + "/db", "Unable to write to directory " + quorixdb + "/db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> argv = {"sh", "-c", "mount --bind -o ro \"$1\" \"$1\" && exec \"$0\"",
                                           QUORIX_SERVER_BINARY, c.readOnly};
    const std::vector<std::string> environment = {"QUORIX_SYSTEM_DIR=" + folder_ + "/sys",
                                                  "QUORIX_DATA_ROOT=" + folder_ + "/data",
                                                  "QUORIX_RUNTIME_DIR=" + folder_ + "/run"};
    std::unique_ptr<lan::LanProcess> server = lan_->start(kLanServerPc, argv, environment, folder_);
    ASSERT_TRUE(server);
    int status = -1;
    ASSERT_TRUE(server->waitForExit(20s, status)) << "the server runs on a folder it cannot write";
    EXPECT_EQ(status, EROFS);
    EXPECT_NE(server->standardError().find("QuorixServer: " + c.reason + " (Read-only file system)"),
              std::string::npos)
        << server->standardError();
    // It never told the network it was up.
    EXPECT_EQ(server->standardError().find("QuorixServer: Ready"), std::string::npos) << server->standardError();
  }
  EXPECT_EQ(readText(quorixdb + "/log/server.log").find("Server is UP - ", serverLog.size()), std::string::npos);
}

}  // namespace
}  // namespace quorix::server
