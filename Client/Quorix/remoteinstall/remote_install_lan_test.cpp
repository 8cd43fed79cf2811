// Remote install on the simulated LAN, with the real Quorix client in desk1:
// the request as a server receives it, an order delivered to the client's
// message socket by its server (the program copied from its share, run, and
// the outcome reported to the server), a hostile name refused, and orders
// and backup requests from a PC that is not the server refused. The server
// of these tests is a stand-in in office-srv that answers discovery and
// keeps every connection's bytes, since QuorixServer reads nothing after
// these codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "Client/Quorix/link/lan_test_server.h"
#include "Client/Quorix/remoteinstall/remote_installer.h"
#include "Client/Quorix/settings/client_log.h"
#include "Common/byte_codec.h"
#include "Common/remote_install.h"
#include "Common/wire_codes.h"
#include "Platform/files/file_io.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/files/paths.h"
#include "Platform/processes/process.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/eventually.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

class RemoteInstallOnLan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    lan_ = lan::SimulatedLan::create({"office-srv", "desk1", "admin"}, why);
    ASSERT_TRUE(lan_) << why;
    server_ = std::make_unique<testing::LanTestServer>(*lan_, "office-srv", true);
    ASSERT_TRUE(server_->ready());
    desk_ = lan_->workFolder() + "/desk1";
    // The share \\office-srv\apps as desk1 reads it, under its shares root.
    std::filesystem::create_directories(desk_ + "/net/office-srv/apps");
    std::filesystem::create_directories(desk_ + "/tmp");
  }
  void TearDown() override {
    if (client_) {
      client_->sendSignal(SIGTERM);
      int status = 0;
      client_->waitForExit(10s, status);
      client_.reset();
    }
    server_.reset();
    lan_.reset();
  }

  void startClient() {
    const std::vector<std::string> environment = {
        "QUORIX_SYSTEM_DIR=" + desk_ + "/sys", "QUORIX_DATA_ROOT=" + desk_ + "/data",
        "QUORIX_RUNTIME_DIR=" + desk_ + "/run", "QUORIX_SHARES_ROOT=" + desk_ + "/net",
        "TMPDIR=" + desk_ + "/tmp", "XDG_CONFIG_HOME=" + desk_ + "/config", "HOME=" + desk_,
        "QT_QPA_PLATFORM=offscreen", "PATH=" + desk_ + "/bin:" + platform::environmentValue("PATH")};
    client_ = lan_->start("desk1", {QUORIX_PROGRAM}, environment, desk_);
    ASSERT_TRUE(client_);
    ASSERT_TRUE(server_->pollUntilAnswered(lan_->pc("desk1").address)) << client_->standardError();
  }

  void share(const std::string& name, const std::string& content, mode_t mode) {
    const std::string path = desk_ + "/net/office-srv/apps/" + name;
    std::ofstream(path) << content;
    ::chmod(path.c_str(), mode);
  }

  // Sends an order to desk1's message socket from the PC; false when the
  // client's socket does not take the bytes.
  bool sendOrder(const std::string& from, const RemoteInstallOrder& order) {
    Bytes payload;
    if (!writeRemoteInstallOrder(order, payload)) return false;
    ByteWriter w;
    w.writeU16(COPY_EXECUTE_APP);
    w.writeU32(static_cast<std::uint32_t>(payload.size()));
    w.writeBytes(payload.data(), payload.size());
    return sendToMessageSocket(from, w.bytes());
  }
  bool sendToMessageSocket(const std::string& from, const Bytes& bytes) {
    const std::uint32_t desk = lan_->pc("desk1").address;
    return lan_->runIn(from, [&] {
      platform::Socket socket;
      // The client listens once it has started; keep trying for a while.
      if (!quorix::testing::eventually([&] { return platform::connectTcp({desk, kClientTcpPort}, 1s, socket).ok(); },
                                       30s, 100ms)) {
        return false;
      }
      const bool sent = platform::sendAll(socket, bytes.data(), bytes.size()).ok();
      socket.shutdownAndClose();
      return sent;
    });
  }

  // The lines of a file of desk1's folder; none when it is missing.
  std::vector<std::string> linesOf(const std::string& name) const {
    std::ifstream in(desk_ + "/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool logged(const std::string& line) const {
    return quorix::testing::eventually(
        [&] {
          for (const std::string& l : linesOf(kClientLogName)) {
            if (l.find(line) != std::string::npos) return true;
          }
          return false;
        },
        30s, 20ms);
  }
  std::string refusedLine(const char* what) const {
    return std::string(what) + " from " + lan_->pc("admin").dotted + " refused: not the server";
  }

  bool nextAck(RemoteInstallAck& ack) {
    std::uint16_t code = 0;
    Bytes payload;
    if (!server_->next(code, payload) || code != COPY_EXECUTE_APP_ACK) return false;
    return readRemoteInstallAck(payload, ack) == DecodeError::None;
  }

  std::unique_ptr<lan::SimulatedLan> lan_;
  std::unique_ptr<testing::LanTestServer> server_;
  std::unique_ptr<lan::LanProcess> client_;
  std::string desk_;
};

TEST_F(RemoteInstallOnLan, TheRequestReachesTheServerAsLaidOut) {
  const std::uint32_t server = lan_->pc("office-srv").address;
  const int sent = lan_->runIn("admin", [server] {
    RemoteInstallEnvironment env;
    env.server = [server] { return platform::Ipv4Endpoint{server, kServerTcpPort}; };
    return CRemoteInstaller(env).SendRequest({"\\\\office-srv\\apps\\tools.dat"}, {"\\\\office-srv\\apps\\setup.sh"},
                                             "Office tools", "desk1;;desk2");
  });
  ASSERT_EQ(sent, 1);
  std::uint16_t code = 0;
  Bytes payload;
  ASSERT_TRUE(server_->next(code, payload));
  EXPECT_EQ(code, COPY_EXECUTE_APP);
  RemoteInstallRequest request;
  ASSERT_EQ(readRemoteInstallRequest(payload, request), DecodeError::None);
  EXPECT_EQ(request.sequenceId, 0u);
  EXPECT_EQ(request.name, "Office tools");
  EXPECT_EQ(request.pcNames, "desk1;;desk2");
  EXPECT_EQ(request.filesToCopy, (std::vector<std::string>{"\\\\office-srv\\apps\\tools.dat"}));
  EXPECT_EQ(request.filesToExecute, (std::vector<std::string>{"\\\\office-srv\\apps\\setup.sh"}));
  EXPECT_EQ(payload.size(), RequestSize(request));
}

TEST_F(RemoteInstallOnLan, AnOrderIsCopiedRunAndReportedAndAHostileNameIsRefused) {
  share("tools.dat", "tool data\n", 0644);
  share("setup.sh", "#!/bin/sh\nhostname > \"$TMPDIR/ran-on\"\n", 0755);
  startClient();

  ASSERT_TRUE(sendOrder("office-srv", {41,
                                       "Office tools",
                                       {"\\\\office-srv\\apps\\tools.dat"},
                                       {"\\\\office-srv\\apps\\setup.sh"}}));
  RemoteInstallAck ack;
  ASSERT_TRUE(nextAck(ack)) << client_->standardError();
  EXPECT_EQ(ack.sequenceId, 41u);
  EXPECT_EQ(ack.name, "Office tools");
  EXPECT_EQ(ack.status, EXEC_PASSED);
  EXPECT_EQ(platform::pathKind(desk_ + "/tmp/tools.dat"), platform::PathKind::File);
  // The program ran in desk1.
  std::string ranOn;
  EXPECT_TRUE(quorix::testing::eventually([&] {
    std::ifstream in(desk_ + "/tmp/ran-on");
    return static_cast<bool>(std::getline(in, ranOn)) && !ranOn.empty();
  }));
  EXPECT_EQ(ranOn, "desk1");

  ASSERT_TRUE(sendOrder("office-srv", {42, "Escape", {}, {"\\\\office-srv\\apps\\..\\..\\..\\escape.sh"}}));
  ASSERT_TRUE(nextAck(ack));
  EXPECT_EQ(ack.sequenceId, 42u);
  EXPECT_EQ(ack.status, COPY_FAILED);
  ASSERT_TRUE(sendOrder("office-srv", {43, "Escape", {}, {"\\\\office-srv\\apps\\.."}}));
  ASSERT_TRUE(nextAck(ack));
  EXPECT_EQ(ack.status, COPY_FAILED);
  EXPECT_EQ(platform::pathKind(desk_ + "/escape.sh"), platform::PathKind::Missing);
}

TEST_F(RemoteInstallOnLan, AnOrderFromAPcThatIsNotTheServerRunsNothing) {
  share("setup.sh", "#!/bin/sh\nhostname >> \"$TMPDIR/ran-on\"\n", 0755);
  startClient();
  const RemoteInstallOrder order{51, "Office tools", {}, {"\\\\office-srv\\apps\\setup.sh"}};

  ASSERT_TRUE(sendOrder("admin", order));
  EXPECT_TRUE(logged(refusedLine("Remote install order"))) << client_->standardError();
  EXPECT_EQ(platform::pathKind(desk_ + "/tmp/setup.sh"), platform::PathKind::Missing);

  // The same order from the server is carried out and acknowledged.
  ASSERT_TRUE(sendOrder("office-srv", order));
  RemoteInstallAck ack;
  ASSERT_TRUE(nextAck(ack)) << client_->standardError();
  EXPECT_EQ(ack.sequenceId, 51u);
  EXPECT_EQ(ack.status, EXEC_PASSED);
  std::vector<std::string> runs;
  EXPECT_TRUE(quorix::testing::eventually([&] {
    runs = linesOf("tmp/ran-on");
    return !runs.empty();
  }));
  EXPECT_EQ(runs, (std::vector<std::string>{"desk1"}));
}

TEST_F(RemoteInstallOnLan, ABackupRequestCountsOnlyFromTheServer) {
  // A backup companion that notes each start.
  std::filesystem::create_directories(desk_ + "/bin");
  const std::string companion = desk_ + "/bin/Stashkeep";
  std::ofstream(companion) << "#!/bin/sh\necho started >> \"$HOME/stashkeep-ran\"\n";
  ::chmod(companion.c_str(), 0755);
  startClient();
  const Bytes backupRequest{0x01, 0x50};

  ASSERT_TRUE(sendToMessageSocket("admin", backupRequest));
  EXPECT_TRUE(logged(refusedLine("Backup request"))) << client_->standardError();
  EXPECT_EQ(platform::pathKind(desk_ + "/BackUp"), platform::PathKind::Missing);
  EXPECT_TRUE(linesOf("stashkeep-ran").empty());

  ASSERT_TRUE(sendToMessageSocket("office-srv", backupRequest));
  EXPECT_TRUE(quorix::testing::eventually([&] { return !linesOf("stashkeep-ran").empty(); }, 30s))
      << client_->standardError();
  EXPECT_EQ(linesOf("stashkeep-ran"), (std::vector<std::string>{"started"}));
  std::vector<std::uint8_t> marker;
  ASSERT_TRUE(platform::readFilePrefix(desk_ + "/BackUp", 16, marker).ok());
  EXPECT_EQ(marker, (Bytes{0, 0, 0, 0}));
}

}  // namespace
}  // namespace quorix::client
