#include "Server/Windows/QuorixServer/machines/ping.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "Server/Windows/QuorixServer/testing/server_test_support.h"

namespace quorix::server {
namespace {

using Bytes = std::vector<std::uint8_t>;

IpAddress ipv4(const char* text) {
  IpAddress address;
  EXPECT_TRUE(IpAddress::fromDotted(text, address));
  return address;
}

TEST(IcmpChecksum, FollowsTheInternetChecksum) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::uint16_t expected;
  } cases[] = {
      {"empty", {}, 0xFFFF},
      {"four words", {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, 0x220D},
      {"odd last byte counts high", {0x01}, 0xFEFF},
      {"carries fold back", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x02}, 0xFFFD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IcmpChecksum(c.bytes), c.expected);
  }
}

TEST(IcmpChecksum, EchoRequestCarriesItsChecksumAndIdentifier) {
  const std::array<std::uint8_t, 8> request = buildEchoRequest(0x1234);
  EXPECT_EQ(request[0], 8);
  EXPECT_EQ(request[1], 0);
  std::uint16_t identifier = 0;
  std::memcpy(&identifier, request.data() + 4, 2);
  EXPECT_EQ(identifier, 0x1234);
  EXPECT_EQ(request[6], 0);
  EXPECT_EQ(request[7], 0);
  // A packet with a correct checksum sums to zero.
  EXPECT_EQ(IcmpChecksum(request), 0);
}

// A datagram as a raw socket delivers it: a 20-byte IP header, then ICMP.
Bytes withIpHeader(const Bytes& icmp) {
  Bytes bytes(20 + icmp.size(), 0);
  bytes[0] = 0x45;
  bytes[9] = 1;
  for (std::size_t i = 0; i < icmp.size(); ++i) bytes[20 + i] = icmp[i];
  return bytes;
}

Bytes echoReply(std::uint16_t identifier) {
  Bytes icmp(8, 0);
  std::memcpy(icmp.data() + 4, &identifier, 2);
  return icmp;
}

// A destination-unreachable quoting an echo request to `to`.
Bytes unreachable(IpAddress to, std::uint16_t identifier, std::size_t dropTail = 0) {
  Bytes icmp(36, 0);
  icmp[0] = 3;
  icmp[1] = 1;
  icmp[8] = 0x45;  // the quoted IP header
  icmp[8 + 9] = 1;
  const std::uint32_t target = to.networkOrder();
  std::memcpy(icmp.data() + 8 + 16, &target, 4);
  const std::array<std::uint8_t, 8> request = buildEchoRequest(identifier);
  std::memcpy(icmp.data() + 28, request.data(), request.size());
  icmp.resize(icmp.size() - dropTail);
  return icmp;
}

TEST(ProcessData, JudgesEachDatagram) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  folder.useLogFolder();
  const IpAddress target = ipv4("198.18.0.11");
  const IpAddress other = ipv4("198.18.0.12");
  const EchoMatch raw{target, 0x4242, true, true};
  const EchoMatch datagram{target, 0, false, false};
  Bytes otherType = echoReply(0x4242);
  otherType[0] = 11;  // time exceeded
  Bytes hugeHeader = withIpHeader(echoReply(0x4242));
  hugeHeader[0] = 0x4F;  // claims 60 bytes of header, 28 arrived
  const std::array<std::uint8_t, 8> ourRequest = buildEchoRequest(0x4242);
  struct Case {
    const char* name;
    Bytes bytes;
    IpAddress source;
    EchoMatch match;
    std::uint16_t expected;
  } cases[] = {
      {"our echo reply", withIpHeader(echoReply(0x4242)), target, raw, kPingAnswered},
      {"another process's reply", withIpHeader(echoReply(0x4243)), target, raw, kPingNotOurs},
      {"a reply from another machine", withIpHeader(echoReply(0x4242)), other, raw, kPingNotOurs},
      {"unreachable for our request", withIpHeader(unreachable(target, 0x4242)), other, raw, kPingUnreachable},
      {"unreachable for another machine", withIpHeader(unreachable(other, 0x4242)), other, raw, kPingNotOurs},
      {"unreachable for another process", withIpHeader(unreachable(target, 0x4343)), other, raw, kPingNotOurs},
      {"unreachable of 35 bytes", withIpHeader(unreachable(target, 0x4242, 1)), other, raw, kPingNoAnswer},
      {"seven ICMP bytes", withIpHeader(Bytes(7, 0)), target, raw, kPingNoAnswer},
      {"nothing received", {}, target, raw, kPingNoAnswer},
      {"header longer than the datagram", hugeHeader, target, raw, kPingNoAnswer},
      {"other ICMP type", withIpHeader(otherType), target, raw, kPingNotOurs},
      {"our request seen on a raw socket", withIpHeader(Bytes(ourRequest.begin(), ourRequest.end())), target, raw,
       kPingNotOurs},
      {"datagram socket reply", echoReply(7), target, datagram, kPingAnswered},
      {"datagram socket reply from elsewhere", echoReply(7), other, datagram, kPingNotOurs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProcessData(context, c.bytes, c.source, c.match), c.expected);
  }
  EXPECT_NE(readText(folder.useLogFolder() + "error.log").find("\"ProcessData\":Error in ICMPlen"), std::string::npos);
}

TEST(PingIPAddr, LoopbackAnswersAndAStopEndsTheWait) {
  ServerTestFolder folder;
  ServerContext& context = folder.context();
  folder.useLogFolder();
  const IpAddress loopback = IpAddress::fromHostOrder(platform::kLoopbackAddress);
  const std::uint16_t answer = PingIPAddr(context, loopback, {}, std::chrono::seconds(5));
  if (::geteuid() == 0) {
    EXPECT_EQ(answer, kPingAnswered);
  } else {
    // Without root only the datagram socket is there, and it may be refused.
    EXPECT_TRUE(answer == kPingAnswered || answer == kPingNoAnswer) << answer;
  }
  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_EQ(PingIPAddr(context, loopback, stopped.get_token()), kPingNoAnswer);
  // Every socket is closed again.
  const std::size_t descriptors = entriesOf("/proc/self/fd");
  for (int i = 0; i < 5; ++i) PingIPAddr(context, loopback, {}, std::chrono::seconds(5));
  EXPECT_EQ(entriesOf("/proc/self/fd"), descriptors);
}

}  // namespace
}  // namespace quorix::server
