#include "Platform/network/socket.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace quorix::platform {
namespace {

struct DottedCase {
  const char* name;
  const char* text;
  bool valid;
  std::uint32_t address;
};

const DottedCase kDotted[] = {
    {"Loopback", "127.0.0.1", true, 0x7F000001},
    {"Broadcast", "255.255.255.255", true, 0xFFFFFFFF},
    {"Zero", "0.0.0.0", true, 0},
    {"TestRange", "198.18.0.10", true, 0xC612000A},
    {"Empty", "", false, 0},
    {"ThreeParts", "1.2.3", false, 0},
    {"FiveParts", "1.2.3.4.5", false, 0},
    {"PartOver255", "1.2.3.256", false, 0},
    {"FourDigits", "1.2.3.0004", false, 0},
    {"TrailingDot", "1.2.3.4.", false, 0},
    {"Blank", "1.2.3. 4", false, 0},
    {"Sign", "1.2.-3.4", false, 0},
};

class Dotted : public ::testing::TestWithParam<DottedCase> {};

TEST_P(Dotted, ParsesOnlyFourDecimalParts) {
  const DottedCase& c = GetParam();
  std::uint32_t out = 0xDEADBEEF;
  EXPECT_EQ(parseDotted(c.text, out), c.valid);
  if (c.valid) {
    EXPECT_EQ(out, c.address);
    EXPECT_EQ(formatDotted(out), c.text);
  } else {
    EXPECT_EQ(out, 0xDEADBEEFu);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, Dotted, ::testing::ValuesIn(kDotted),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Socket, OwnsItsDescriptorAndClosesItOnce) {
  Socket socket;
  ASSERT_TRUE(openUdpSocket(socket).ok());
  const int fd = socket.fd();
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  Socket moved = std::move(socket);
  EXPECT_FALSE(socket.valid());
  EXPECT_EQ(moved.fd(), fd);
  moved.close();
  EXPECT_FALSE(moved.valid());
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

TEST(Socket, PortZeroBindsAnEphemeralPortThatLocalEndpointReports) {
  Socket socket;
  ASSERT_TRUE(openUdpSocket(socket).ok());
  ASSERT_TRUE(bindSocket(socket, {kLoopbackAddress, 0}).ok());
  Ipv4Endpoint local;
  ASSERT_TRUE(localEndpoint(socket, local).ok());
  EXPECT_EQ(local.address, kLoopbackAddress);
  EXPECT_NE(local.port, 0);
  Socket second;
  ASSERT_TRUE(openUdpSocket(second).ok());
  const NetStatus taken = bindSocket(second, local);
  EXPECT_EQ(taken.code, NetCode::SystemError);
  EXPECT_EQ(taken.error, EADDRINUSE);
}

}  // namespace
}  // namespace quorix::platform
