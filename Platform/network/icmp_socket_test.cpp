#include "Platform/network/icmp_socket.h"

#include <gtest/gtest.h>

#include <array>
#include <unistd.h>

#include "Platform/network/wake_signal.h"

namespace quorix::platform {
namespace {

using namespace std::chrono_literals;

// An echo request (type 8) with a correct checksum.
std::array<std::uint8_t, 8> echoRequest() {
  std::array<std::uint8_t, 8> packet{8, 0, 0, 0, 0x12, 0x34, 0, 1};
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < packet.size(); i += 2) sum += (std::uint32_t{packet[i]} << 8) | packet[i + 1];
  sum = (sum >> 16) + (sum & 0xFFFF);
  sum += sum >> 16;
  const auto checksum = static_cast<std::uint16_t>(~sum);
  packet[2] = static_cast<std::uint8_t>(checksum >> 8);
  packet[3] = static_cast<std::uint8_t>(checksum);
  return packet;
}

TEST(IcmpSocket, AnEchoToLoopbackComesBack) {
  IcmpSocket socket;
  const NetStatus opened = socket.open();
  if (!opened.ok()) {
    // Without root the datagram socket needs net.ipv4.ping_group_range.
    ASSERT_NE(::geteuid(), 0u) << opened.error;
    GTEST_SKIP() << "no ICMP socket for this user";
  }
  ASSERT_TRUE(socket.isOpen());
  EXPECT_EQ(socket.withIpHeader(), ::geteuid() == 0);
  ASSERT_TRUE(socket.send(kLoopbackAddress, echoRequest()).ok());
  // The reply (a raw socket may see our own request first) within a deadline.
  bool replied = false;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!replied && std::chrono::steady_clock::now() < deadline) {
    if (waitReadable(socket.fd(), nullptr, 100ms) != WaitOutcome::Readable) continue;
    std::array<std::uint8_t, 1500> buffer{};
    ReceivedDatagram received;
    ASSERT_TRUE(socket.receive(buffer, received).ok());
    EXPECT_EQ(received.source.address, kLoopbackAddress);
    const std::size_t header = socket.withIpHeader() ? std::size_t{buffer[0] & 0x0Fu} * 4 : 0;
    if (socket.withIpHeader()) {
      EXPECT_EQ(buffer[9], kIcmpProtocol);
    }
    ASSERT_GE(received.size, header + 8);
    replied = buffer[header] == 0;  // echo reply
  }
  EXPECT_TRUE(replied);
}

TEST(IcmpSocket, AClosedSocketSendsNothing) {
  IcmpSocket socket;
  EXPECT_FALSE(socket.isOpen());
  EXPECT_FALSE(socket.send(kLoopbackAddress, echoRequest()).ok());
}

}  // namespace
}  // namespace quorix::platform
