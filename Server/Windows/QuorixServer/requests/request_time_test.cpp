// How long a request may take: as long as its bytes keep coming at a
// reasonable pace, whatever its length, and not much longer than its
// time-out when they stop or crawl, whatever it announced. Notes are read by
// the relay as a request thread would, from a paced sender on loopback.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <algorithm>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/note_frame.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/relay/note_relay.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"

namespace quorix::server {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::Bytes;

// The request's time-out in these tests: a tenth of the server's.
constexpr std::chrono::milliseconds kTimeout = 3000ms;

// A loopback connection whose client end sends the first `head` bytes at
// once, the rest in pieces, one every `every`, and then closes its sending
// side; the server end is read by the relay as a request.
class PacedNote {
 public:
  PacedNote(Bytes bytes, std::size_t piece, std::chrono::milliseconds every, std::size_t head = 0)
      : bytes_(std::move(bytes)), piece_(piece), every_(every), head_(head) {
    platform::Socket listener = testing::openTestListener({platform::kLoopbackAddress, 0});
    platform::Ipv4Endpoint local;
    EXPECT_TRUE(listener.valid() && platform::localEndpoint(listener, local).ok());
    EXPECT_TRUE(platform::connectTcp(local, 2000ms, client_).ok());
    EXPECT_EQ(platform::waitReadable(listener.fd(), nullptr, 2000ms), platform::WaitOutcome::Readable);
    int error = 0;
    EXPECT_EQ(platform::acceptConnection(listener, accepted_, peer_, error), platform::AcceptCode::Accepted);
    sender_ = std::thread([this] { send(); });
  }
  ~PacedNote() {
    stop_.raise();
    sender_.join();
  }

  // ProcessMessage on the server end, as the request thread of MESSAGE does
  // once it has read the code; its result and how long it took.
  int relay(ServerContext& context, Clock::duration& took) {
    const auto start = Clock::now();
    int result = -1;
    {
      TcpRequest request(std::move(accepted_), peer_.address, kTimeout);
      result = ProcessMessage(context, request, kMessageKindNote);
    }
    took = Clock::now() - start;
    return result;
  }

 private:
  void send() {
    // The code is read by the request server before the relay runs.
    for (std::size_t at = 2; at < bytes_.size() && !stop_.raised();) {
      const std::size_t size = std::min(at < head_ ? head_ - at : piece_, bytes_.size() - at);
      if (!platform::sendAll(client_, bytes_.data() + at, size, 5000ms).ok()) return;
      at += size;
      (void)platform::waitReadable(stop_.fd(), nullptr, every_);
    }
    ::shutdown(client_.fd(), SHUT_WR);
  }

  Bytes bytes_;
  std::size_t piece_;
  std::chrono::milliseconds every_;
  std::size_t head_;
  platform::Socket client_, accepted_;
  platform::Ipv4Endpoint peer_;
  platform::WakeSignal stop_;
  std::thread sender_;
};

// 640 KiB at about 80 kB/s, 8 s: longer than a time-out that grew with the
// announced length (a second more per 256 KiB, 6 s in all).
TEST(RequestTime, ANoteOverASlowButSteadyLinkIsRelayedWhateverItsLength) {
  testing::RelayEnvironment env;
  testing::MessageSocket& pc2 = env.addRunningPc("pc2");
  const Bytes body = testing::patternBytes(640 * 1024, 3);
  PacedNote sender(testing::senderBytes(MESSAGE, testing::makeNote(5, "pc1", "pc2", body)), 16 * 1024, 200ms);
  Clock::duration took{};
  EXPECT_EQ(sender.relay(env.context(), took), 0) << env.errorLog();
  EXPECT_GT(took, kTimeout + 3s) << "the link was not slow: the test proves nothing";
  ASSERT_TRUE(pc2.waitForConnections(1, 10s));
  testing::DeliveredNote delivered;
  ASSERT_TRUE(testing::decodeDeliveredNote(pc2.received()[0], delivered));
  EXPECT_EQ(delivered.body, body);
}

// A frame announcing the largest body, then one byte now and then: closed
// once it has waited its time-out at a crawl, not after the time its
// announced length would earn.
TEST(RequestTime, AFrameThatAnnouncesMuchAndTricklesIsClosedAfterAboutItsTimeOut) {
  testing::RelayEnvironment env;
  env.addRunningPc("pc2");
  // A well-formed note of 150 body bytes that says its body is the largest:
  // its head at once, then the body a byte every 200 ms (30 s for all).
  const Bytes body(150, 0x41);
  Bytes bytes = testing::senderBytes(MESSAGE, testing::makeNote(6, "pc1", "pc2", body));
  storeU32(bytes.data() + 2 + 12, kMaxBodyLength);
  const std::size_t head = bytes.size() - body.size() - 4;
  PacedNote sender(std::move(bytes), 1, 200ms, head);
  Clock::duration took{};
  EXPECT_NE(sender.relay(env.context(), took), 0);
  EXPECT_GE(took, kTimeout);
  EXPECT_LT(took, 3 * kTimeout);
  EXPECT_NE(env.errorLog().find("Unable to recv data buffer"), std::string::npos) << env.errorLog();
  EXPECT_TRUE(testing::folderEntries(env.unsentFolderPath()).empty()) << "its body file stayed";
}

// The time-out still bounds the wait for the first byte and the silence
// after any byte.
TEST(RequestTime, ASilentPeerIsClosedAfterTheTimeOut) {
  testing::RelayEnvironment env;
  PacedNote sender(testing::frameHead(MESSAGE, 10, 10, 10), 14, 60'000ms);  // the head, then silence
  Clock::duration took{};
  EXPECT_NE(sender.relay(env.context(), took), 0);
  EXPECT_GE(took, kTimeout);
  EXPECT_LT(took, 5 * kTimeout);
}

}  // namespace
}  // namespace quorix::server
