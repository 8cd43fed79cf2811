#include "Platform/network/datagram.h"

#include <gtest/gtest.h>

#include "Platform/network/wake_signal.h"

namespace quorix::platform {
namespace {

using namespace std::chrono_literals;

struct DatagramPair {
  Socket receiver, sender;
  Ipv4Endpoint to;
};

DatagramPair loopbackPair() {
  DatagramPair pair;
  EXPECT_TRUE(openDatagramSocket({kLoopbackAddress, 0}, false, pair.receiver).ok());
  EXPECT_TRUE(openDatagramSocket({kLoopbackAddress, 0}, false, pair.sender).ok());
  EXPECT_TRUE(localEndpoint(pair.receiver, pair.to).ok());
  return pair;
}

struct SizeCase {
  const char* name;
  std::size_t sent;
  bool truncated;
};

class DatagramSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DatagramSize, LongerThanTheBufferIsReportedNotCut) {
  DatagramPair pair = loopbackPair();
  const std::vector<std::uint8_t> bytes(GetParam().sent, 0x42);
  ASSERT_TRUE(sendDatagram(pair.sender, pair.to, bytes).ok());
  std::uint8_t buffer[2] = {};
  ReceivedDatagram got;
  const NetStatus status = receiveDatagram(pair.receiver, buffer, got);
  EXPECT_EQ(status.code, GetParam().truncated ? NetCode::Truncated : NetCode::Ok);
  EXPECT_EQ(got.size, GetParam().sent);
  Ipv4Endpoint sender;
  ASSERT_TRUE(localEndpoint(pair.sender, sender).ok());
  EXPECT_EQ(got.source, sender);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DatagramSize,
                         ::testing::Values(SizeCase{"Empty", 0, false}, SizeCase{"One", 1, false},
                                           SizeCase{"Exact", 2, false}, SizeCase{"OneMore", 3, true},
                                           SizeCase{"Large", 1400, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Datagram, TheNextDatagramIsUntouchedByATruncatedOne) {
  DatagramPair pair = loopbackPair();
  ASSERT_TRUE(sendDatagram(pair.sender, pair.to, std::vector<std::uint8_t>{1, 2, 3, 4}).ok());
  ASSERT_TRUE(sendDatagram(pair.sender, pair.to, std::vector<std::uint8_t>{9, 8}).ok());
  std::uint8_t buffer[2];
  ReceivedDatagram got;
  EXPECT_EQ(receiveDatagram(pair.receiver, buffer, got).code, NetCode::Truncated);
  ASSERT_TRUE(receiveDatagram(pair.receiver, buffer, got).ok());
  EXPECT_EQ(buffer[0], 9);
  EXPECT_EQ(buffer[1], 8);
}

TEST(WakeSignal, EndsAWaitAtOnceAndStaysRaised) {
  DatagramPair pair = loopbackPair();
  WakeSignal wake;
  ASSERT_TRUE(wake.valid());
  EXPECT_EQ(waitReadable(pair.receiver.fd(), &wake, 20ms), WaitOutcome::TimedOut);
  wake.raise();
  EXPECT_TRUE(wake.raised());
  EXPECT_EQ(waitReadable(pair.receiver.fd(), &wake, -1ms), WaitOutcome::Woken);
  EXPECT_EQ(waitReadable(pair.receiver.fd(), &wake, -1ms), WaitOutcome::Woken);
  DatagramPair other = loopbackPair();
  ASSERT_TRUE(sendDatagram(other.sender, other.to, std::vector<std::uint8_t>{1, 2}).ok());
  EXPECT_EQ(waitReadable(other.receiver.fd(), nullptr, 1000ms), WaitOutcome::Readable);
}

TEST(WakeSignal, LoweredItWaitsAgainForTheNextRaise) {
  DatagramPair pair = loopbackPair();
  WakeSignal wake;
  wake.raise();
  wake.raise();
  wake.lower();
  EXPECT_FALSE(wake.raised());
  EXPECT_EQ(waitReadable(pair.receiver.fd(), &wake, 20ms), WaitOutcome::TimedOut);
  wake.lower();  // lowering a lowered signal changes nothing
  wake.raise();
  EXPECT_EQ(waitReadable(pair.receiver.fd(), &wake, -1ms), WaitOutcome::Woken);
}

}  // namespace
}  // namespace quorix::platform
