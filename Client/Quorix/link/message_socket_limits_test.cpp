// The message socket under peers that announce much and send nothing: its
// memory stays small, it serves no more connections at once than its
// limit, and stopping it waits on none of them.
#include "Client/Quorix/link/message_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "Client/Quorix/link/fake_server.h"
#include "Client/Quorix/link/note_frame.h"
#include "Client/Quorix/settings/client_log.h"
#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Platform/processes/process.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/temp_folder.h"
#include "Platform/network/wake_signal.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using quorix::testing::eventually;

// Reads every note frame whole, as the post office does before filing it,
// and counts those it read.
class ReadingNoteReceiver : public NoteReceiver {
 public:
  bool ReceiveNote(const platform::Socket& socket, std::chrono::milliseconds timeout) override {
    ReceivedNoteFrame frame;
    if (receiveNoteFrame(socket, timeout, frame) != NoteFrameResult::Ok) return false;
    ++read;
    return true;
  }
  std::atomic<int> read{0};
};

class IgnoringSink : public MessageSink {
 public:
  void deliveryReport(std::vector<std::uint8_t>) override {}
  void remoteInstall(std::vector<std::uint8_t>) override {}
  void backupRequested() override {}
};

class MessageSocketLimits : public ::testing::Test {
 protected:
  // serverFound: the peers are at the server's address, and what they
  // announce is read; else a note waits for its sender to become the server.
  void start(int maxConnections, bool serverFound = true,
             std::chrono::milliseconds receiveTimeout = 20s, std::chrono::milliseconds serverWait = 10s) {
    RememberWorkingDirectory(temp_.path());
    MessageSocketConfig config;
    config.bindAddress = platform::kLoopbackAddress;
    config.port = 0;
    config.receiveTimeout = receiveTimeout;
    config.serverWait = serverWait;
    config.maxConnections = maxConnections;
    if (serverFound) link_.setServerAddress(platform::kLoopbackAddress);
    listener_ = std::make_unique<MessageSocketListener>(config, sink_, notes_, &link_);
    listener_->start();
    port_ = listener_->boundPort(5s);
    ASSERT_NE(port_, 0);
  }
  void TearDown() override {
    peers_.clear();  // closing them ends their handlers at once
    if (listener_) listener_->stop();
    RememberWorkingDirectory("");
  }

  // A connection that sends these bytes and then nothing.
  void connectSilent(const std::vector<std::uint8_t>& bytes) {
    platform::Socket socket;
    ASSERT_TRUE(platform::connectTcp({platform::kLoopbackAddress, port_}, 5s, socket).ok());
    ASSERT_TRUE(platform::sendAll(socket, bytes.data(), bytes.size(), 5s).ok());
    peers_.push_back(std::move(socket));
  }

  quorix::testing::TempFolder temp_;
  testing::RecordingUi ui_;
  ServerLink link_{ui_};
  IgnoringSink sink_;
  ReadingNoteReceiver notes_;
  std::unique_ptr<MessageSocketListener> listener_;
  std::uint16_t port_ = 0;
  std::vector<platform::Socket> peers_;
};

// MESSAGE and a note prefix announcing the largest envelope, header and body.
std::vector<std::uint8_t> hugeNoteAnnounced() {
  ByteWriter out;
  out.writeU16(MESSAGE);
  encodeNoteFramePrefix({1, kMaxEnvelopeLength, kMaxHeaderLength, kMaxBodyLength}, out);
  return out.take();
}

std::vector<std::uint8_t> hugeReportAnnounced() {
  ByteWriter out;
  out.writeU16(MESSAGE_ACK);
  out.writeU32(kMaxDeliveryReportLength);
  return out.take();
}

TEST_F(MessageSocketLimits, PeersAnnouncingHugeNotesCostNextToNothing) {
  start(32);
  const std::uint64_t before = platform::residentBytes();
  ASSERT_GT(before, 0u);
  for (int i = 0; i < 16; ++i) connectSilent(i % 4 == 3 ? hugeReportAnnounced() : hugeNoteAnnounced());
  ASSERT_TRUE(eventually([&] { return listener_->handlersRunning() == 16; }, 5s));
  // Every handler now waits for bytes that never come; announced: 16 x 65 MiB.
  EXPECT_LT(platform::residentBytes(), before + (24u << 20));
}

// A code the socket does not serve: its handler closes the connection at once.
std::vector<std::uint8_t> unservedCode() { return {0xFF, 0xFF}; }

// True once the listener has closed the connection (the peer reads its end).
bool closedByListener(const platform::Socket& socket, std::chrono::milliseconds timeout) {
  if (platform::waitReadable(socket.fd(), nullptr, timeout) != platform::WaitOutcome::Readable) return false;
  std::uint8_t byte = 0;
  return platform::receiveExact(socket, &byte, 1, 1s).code == platform::NetCode::PeerClosed;
}

TEST_F(MessageSocketLimits, NoMoreConnectionsAreServedAtOnceThanTheLimit) {
  start(4);
  for (int i = 0; i < 4; ++i) connectSilent(hugeNoteAnnounced());
  ASSERT_TRUE(eventually([&] { return listener_->handlersRunning() == 4; }, 5s));
  // Two more wait in the listener's queue: served, each would be closed at once.
  connectSilent(unservedCode());
  connectSilent(unservedCode());
  EXPECT_FALSE(eventually([&] { return listener_->handlersRunning() > 4; }, 300ms));
  EXPECT_FALSE(closedByListener(peers_[4], 0ms));
  EXPECT_FALSE(closedByListener(peers_[5], 0ms));
  // The four served leave: the two waiting are served now.
  peers_.erase(peers_.begin(), peers_.begin() + 4);
  EXPECT_TRUE(closedByListener(peers_[0], 5s));
  EXPECT_TRUE(closedByListener(peers_[1], 5s));
  EXPECT_TRUE(eventually([&] { return listener_->handlersRunning() == 0; }, 5s));
}

// A peer that stalls, and where its handler waits for it when the listener
// is stopped.
struct StalledPeerCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  bool serverFound;
};

std::vector<std::uint8_t> halfANote() {
  ByteWriter out;
  out.writeU16(MESSAGE);
  encodeNoteFramePrefix({1, 4, 4, 4000}, out);
  const std::vector<std::uint8_t> blocks(4 + 4 + 2000, 'b');  // envelope, header, half the body
  out.writeBytes(blocks.data(), blocks.size());
  return out.take();
}

std::vector<std::uint8_t> halfAReport() {
  ByteWriter out;
  out.writeU16(MESSAGE_ACK);
  out.writeU32(8);
  out.writeU32(9);
  return out.take();
}

std::vector<std::uint8_t> wholeNote() {
  ByteWriter out;
  out.writeU16(MESSAGE);
  encodeNoteFramePrefix({1, 4, 4, 4}, out);
  const std::vector<std::uint8_t> blocks(4 + 4 + 4, 'b');
  out.writeBytes(blocks.data(), blocks.size());
  return out.take();
}

class StalledPeers : public MessageSocketLimits, public ::testing::WithParamInterface<StalledPeerCase> {};

// Each peer would hold its handler for a minute: stopping shuts its
// connection down and waits only for the handler's own end.
TEST_P(StalledPeers, StopShutsTheirConnectionsDownAndWaitsOnNone) {
  const StalledPeerCase& c = GetParam();
  start(32, c.serverFound, 60s, 60s);
  connectSilent(c.bytes);
  ASSERT_TRUE(eventually(
      [&] { return listener_->handlersRunning() == 1 && (c.serverFound || link_.requestsWaitingForTheServer() == 1); },
      5s));
  EXPECT_TRUE(listener_->stop(10s)) << "a handler still waits on its peer";
  EXPECT_EQ(listener_->handlersRunning(), 0);
  EXPECT_EQ(notes_.read.load(), 0) << "a note not whole, or from no server, was taken";
  // The peer sees its connection end.
  ASSERT_EQ(platform::waitReadable(peers_[0].fd(), nullptr, 5s), platform::WaitOutcome::Readable);
  std::uint8_t byte = 0;
  const platform::NetStatus after = platform::receiveExact(peers_[0], &byte, 1, 0ms);
  EXPECT_TRUE(after.code == platform::NetCode::PeerClosed || after.code == platform::NetCode::SystemError)
      << platform::describe(after.code);
}

INSTANTIATE_TEST_SUITE_P(
    WhenStopped, StalledPeers,
    ::testing::Values(StalledPeerCase{"SilentFromTheStart", {}, true},
                      StalledPeerCase{"HalfANote", halfANote(), true},
                      StalledPeerCase{"HalfADeliveryReport", halfAReport(), true},
                      StalledPeerCase{"ANoteWaitingForItsServer", wholeNote(), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::client
