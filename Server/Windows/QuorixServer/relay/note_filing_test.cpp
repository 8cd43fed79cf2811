// A PC has a note only once it has filed it, which it says by closing the
// connection in order after the last byte: a PC that takes every byte and
// then resets the connection (it could not file the note, or ended), or
// closes it before it had every byte, has not got it. The note then stays
// in the store for that PC, and its sender's report names the PC. A PC that
// keeps the connection open after taking every byte counts as having it
// once the filing wait is over.
#include <gtest/gtest.h>

#include <thread>

#include "Common/wire_codes.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/relay/recipient_lists.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::MessageSocket;
using testing::RelayEnvironment;

enum class Filing { ClosesInOrder, Resets, ClosesHalfRead, StaysOpen };

struct FilingCase {
  const char* name;
  Filing peer;
  bool delivered;
};

// pc2's message socket: does with every connection it takes what the case
// says, on a thread of its own.
class FilingPc {
 public:
  explicit FilingPc(Filing filing) : filing_(filing) {
    EXPECT_TRUE(platform::openListener({platform::kLoopbackAddress, 0}, 5, listener_).ok());
    platform::Ipv4Endpoint at;
    EXPECT_TRUE(platform::localEndpoint(listener_, at).ok());
    port_ = at.port;
    thread_ = std::thread([this] {
      while (platform::waitReadable(listener_.fd(), &stop_, 20s) == platform::WaitOutcome::Readable) serveOne();
    });
  }
  ~FilingPc() {
    stop_.raise();
    thread_.join();
  }
  std::uint16_t port() const { return port_; }

 private:
  void serveOne() {
    platform::Socket connection;
    platform::Ipv4Endpoint peer;
    int error = 0;
    if (platform::acceptConnection(listener_, connection, peer, error) != platform::AcceptCode::Accepted) return;
    Bytes got;
    if (filing_ == Filing::ClosesHalfRead) {
      (void)platform::receiveAppending(connection, 100, 5000ms, got);
      connection.close();  // the rest unread: the system resets the connection
      return;
    }
    // Every byte, up to the server's end of its side.
    while (platform::receiveAppending(connection, 1 << 16, 5000ms, got).ok()) {
    }
    switch (filing_) {
      case Filing::ClosesInOrder: connection.closeInOrder(); break;
      case Filing::Resets: connection.resetAndClose(); break;
      case Filing::StaysOpen: open_.push_back(std::move(connection)); break;
      case Filing::ClosesHalfRead: break;
    }
  }

  Filing filing_;
  platform::Socket listener_;
  std::uint16_t port_ = 0;
  platform::WakeSignal stop_;
  std::vector<platform::Socket> open_;
  std::thread thread_;
};

class NoteFiling : public ::testing::TestWithParam<FilingCase> {};

TEST_P(NoteFiling, CountsOnlyANoteThePcClosedInOrderAfterAsDelivered) {
  const FilingCase& c = GetParam();
  RelayEnvironment env;
  ServerContext& context = env.context();
  context.relay.filingWait = 300ms;
  MessageSocket& pc1 = env.addRunningPc("pc1");
  env.addStoppedPc("pc2");
  FilingPc pc2(c.peer);
  const IpAddress pc2Address = env.addressOf("pc2");
  const auto others = context.relay.messageEndpoint;
  const std::uint16_t port = pc2.port();
  context.relay.messageEndpoint = [=](IpAddress address) {
    return address == pc2Address ? platform::Ipv4Endpoint{platform::kLoopbackAddress, port} : others(address);
  };
  // Far more than 100 bytes, and than the connection's buffers hold.
  const Bytes body(4u << 20, 'n');
  ASSERT_EQ(env.relay(testing::senderBytes(MESSAGE, testing::makeNote(9, "pc1", "pc2", body)), kMessageKindNote,
                      env.addressOf("pc1")),
            0);

  ASSERT_TRUE(pc1.waitForConnections(1, 10s));
  DeliveryReport report;
  ASSERT_TRUE(testing::decodeAck(pc1.received().back(), report));
  EXPECT_EQ(report.failedTo, c.delivered ? "" : "pc2;");
  bool readable = false;
  const std::vector<MessageRecord> kept = testing::readStoredNotes(env.unsentFolderPath(), readable);
  ASSERT_TRUE(readable);
  if (c.delivered) {
    EXPECT_TRUE(kept.empty());
  } else {
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(FindString(kept[0].failedTo, "pc2"), -1) << kept[0].failedTo;
    // A PC that took every byte and then reset is named in error.log; one
    // that left bytes unread fails the send itself.
    if (c.peer == Filing::Resets) {
      EXPECT_NE(env.errorLog().find("Note not filed by the PC: the connection reset"), std::string::npos)
          << env.errorLog();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pcs, NoteFiling,
    ::testing::Values(FilingCase{"ClosesInOrderOnceFiled", Filing::ClosesInOrder, true},
                      FilingCase{"ResetsAfterTheLastByte", Filing::Resets, false},
                      FilingCase{"ClosesWithBytesUnread", Filing::ClosesHalfRead, false},
                      FilingCase{"KeepsItOpen", Filing::StaysOpen, true}),
    [](const ::testing::TestParamInfo<FilingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::server
