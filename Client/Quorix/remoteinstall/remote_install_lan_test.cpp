// Remote install on the simulated LAN, with the real Quorix client in desk1:
// the request as a server receives it, an order delivered to the client's
// message socket (the program copied from its share, run, and the outcome
// reported to the server), and a hostile name refused. The server of these
// tests is a small capturing one in office-srv that answers discovery and
// keeps every connection's bytes, since QuorixServer reads nothing after
// these codes.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <thread>

#include "Client/Quorix/remoteinstall/remote_installer.h"
#include "Common/byte_codec.h"
#include "Common/remote_install.h"
#include "Common/wire_codes.h"
#include "Platform/datagram.h"
#include "Platform/file_io.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/named_event.h"
#include "Platform/paths.h"
#include "Platform/tcp_listener.h"
#include "Platform/tcp_stream.h"
#include "Platform/testing/eventually.h"
#include "Platform/wake_signal.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Answers CLI_FINDSERVER with SERVER_REPLY and keeps the bytes of every TCP
// connection to its request port. Its sockets are made inside its PC.
class CapturingServer {
 public:
  CapturingServer(const lan::SimulatedLan& lan, const std::string& pc) {
    lan.runIn(pc, [this] {
      (void)platform::openDatagramSocket({platform::kAnyAddress, kServerUdpPort}, true, udp_);
      (void)platform::openListener({platform::kAnyAddress, kServerTcpPort}, 8, listener_);
    });
    udpThread_ = std::thread([this] { answerDiscovery(); });
    tcpThread_ = std::thread([this] { collect(); });
  }
  ~CapturingServer() {
    wake_.raise();
    udpThread_.join();
    tcpThread_.join();
  }
  bool ready() const { return udp_.valid() && listener_.valid(); }

  // Polls the client (STATUS_POLL) until it answers, which it does only once
  // it has taken this server as its own.
  bool waitForClient(std::uint32_t client) {
    std::uint8_t poll[2];
    storeU16(poll, STATUS_POLL);
    return quorix::testing::eventually(
        [&] {
          (void)platform::sendDatagram(udp_, {client, kClientUdpPort}, poll);
          std::unique_lock lock(mutex_);
          return arrived_.wait_for(lock, 500ms, [this] { return pollAnswers_ > 0; });
        },
        60s, 1ms);
  }

  // The next connection's code and payload (after its u32 length).
  bool next(std::uint16_t& code, Bytes& payload, std::chrono::milliseconds timeout = 30s) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, timeout, [this] { return !connections_.empty(); })) return false;
    const Bytes all = std::move(connections_.front());
    connections_.pop_front();
    if (all.size() < 6 || loadU32(all.data() + 2) != all.size() - 6) return false;
    code = loadU16(all.data());
    payload.assign(all.begin() + 6, all.end());
    return true;
  }

 private:
  void answerDiscovery() {
    while (platform::waitReadable(udp_.fd(), &wake_, -1ms) == platform::WaitOutcome::Readable) {
      std::uint8_t buffer[16];
      platform::ReceivedDatagram datagram;
      if (!platform::receiveDatagram(udp_, buffer, datagram).ok() || datagram.size != 2) continue;
      if (loadU16(buffer) != CLI_FINDSERVER) continue;
      std::uint8_t reply[2];
      storeU16(reply, SERVER_REPLY);
      (void)platform::sendDatagram(udp_, {datagram.source.address, kClientUdpPort}, reply);
    }
  }
  void collect() {
    while (platform::waitReadable(listener_.fd(), &wake_, -1ms) == platform::WaitOutcome::Readable) {
      platform::Socket connection;
      platform::Ipv4Endpoint peer;
      int error = 0;
      if (platform::acceptConnection(listener_, connection, peer, error) != platform::AcceptCode::Accepted) continue;
      Bytes all;
      std::uint8_t byte = 0;
      while (platform::receiveExact(connection, &byte, 1, 5s).ok()) all.push_back(byte);
      std::lock_guard lock(mutex_);
      if (all.size() >= 2 && loadU16(all.data()) == STATUS_POLL) {
        ++pollAnswers_;
      } else {
        connections_.push_back(std::move(all));
      }
      arrived_.notify_all();
    }
  }

  platform::Socket udp_;
  platform::Socket listener_;
  platform::WakeSignal wake_;
  std::thread udpThread_;
  std::thread tcpThread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Bytes> connections_;
  int pollAnswers_ = 0;
};

class RemoteInstallOnLan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    lan_ = lan::SimulatedLan::create({"office-srv", "desk1", "admin"}, why);
    ASSERT_TRUE(lan_) << why;
    server_ = std::make_unique<CapturingServer>(*lan_, "office-srv");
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
        "QT_QPA_PLATFORM=offscreen"};
    client_ = lan_->start("desk1", {QUORIX_PROGRAM}, environment, desk_);
    ASSERT_TRUE(client_);
    ASSERT_TRUE(server_->waitForClient(lan_->pc("desk1").address)) << client_->standardError();
  }

  void share(const std::string& name, const std::string& content, mode_t mode) {
    const std::string path = desk_ + "/net/office-srv/apps/" + name;
    std::ofstream(path) << content;
    ::chmod(path.c_str(), mode);
  }

  // Sends an order to desk1's message socket from the admin PC; false when
  // the client's socket does not take it.
  bool sendOrder(const RemoteInstallOrder& order) {
    Bytes payload;
    if (!writeRemoteInstallOrder(order, payload)) return false;
    ByteWriter w;
    w.writeU16(COPY_EXECUTE_APP);
    w.writeU32(static_cast<std::uint32_t>(payload.size()));
    w.writeBytes(payload.data(), payload.size());
    const std::uint32_t desk = lan_->pc("desk1").address;
    return lan_->runIn("admin", [&] {
      platform::Socket socket;
      // The client listens once it has started; keep trying for a while.
      if (!quorix::testing::eventually([&] { return platform::connectTcp({desk, kClientTcpPort}, 1s, socket).ok(); },
                                       30s, 100ms)) {
        return false;
      }
      const bool sent = platform::sendAll(socket, w.bytes().data(), w.size()).ok();
      socket.shutdownAndClose();
      return sent;
    });
  }

  bool nextAck(RemoteInstallAck& ack) {
    std::uint16_t code = 0;
    Bytes payload;
    if (!server_->next(code, payload) || code != COPY_EXECUTE_APP_ACK) return false;
    return readRemoteInstallAck(payload, ack) == DecodeError::None;
  }

  std::unique_ptr<lan::SimulatedLan> lan_;
  std::unique_ptr<CapturingServer> server_;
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

  ASSERT_TRUE(sendOrder({41, "Office tools", {"\\\\office-srv\\apps\\tools.dat"}, {"\\\\office-srv\\apps\\setup.sh"}}));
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

  ASSERT_TRUE(sendOrder({42, "Escape", {}, {"\\\\office-srv\\apps\\..\\..\\..\\escape.sh"}}));
  ASSERT_TRUE(nextAck(ack));
  EXPECT_EQ(ack.sequenceId, 42u);
  EXPECT_EQ(ack.status, COPY_FAILED);
  ASSERT_TRUE(sendOrder({43, "Escape", {}, {"\\\\office-srv\\apps\\.."}}));
  ASSERT_TRUE(nextAck(ack));
  EXPECT_EQ(ack.status, COPY_FAILED);
  EXPECT_EQ(platform::pathKind(desk_ + "/escape.sh"), platform::PathKind::Missing);
}

}  // namespace
}  // namespace quorix::client
