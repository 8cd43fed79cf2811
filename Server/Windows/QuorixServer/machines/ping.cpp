#include "Server/Windows/QuorixServer/machines/ping.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Platform/network/icmp_socket.h"
#include "Platform/processes/process.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"

namespace quorix::server {

namespace {

constexpr const char* kPingFunction = "PingIPAddr";
constexpr std::size_t kEchoSize = 8;
constexpr std::size_t kUnreachableMinimum = 36;  // ICMP header + quoted IP header + quoted 8 bytes
constexpr std::size_t kReceiveBufferSize = 1500;
constexpr std::uint8_t kEchoReply = 0;
constexpr std::uint8_t kDestinationUnreachable = 3;
constexpr std::uint8_t kEchoRequest = 8;
// How often a waiting ping looks at its stop token.
constexpr std::chrono::milliseconds kStopCheck{100};

std::uint16_t hostOrderIdentifier(const std::uint8_t* icmp) {
  std::uint16_t value = 0;
  std::memcpy(&value, icmp + 4, sizeof value);
  return value;
}

std::uint32_t loadBigEndian32(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
         std::uint32_t{bytes[3]};
}

}  // namespace

std::uint16_t IcmpChecksum(std::span<const std::uint8_t> bytes) {
  std::uint32_t sum = 0;
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) sum += (std::uint32_t{bytes[i]} << 8) | bytes[i + 1];
  if (i < bytes.size()) sum += std::uint32_t{bytes[i]} << 8;
  sum = (sum >> 16) + (sum & 0xFFFF);
  sum += sum >> 16;
  return static_cast<std::uint16_t>(~sum);
}

std::array<std::uint8_t, 8> buildEchoRequest(std::uint16_t identifier) {
  std::array<std::uint8_t, 8> packet{};
  packet[0] = kEchoRequest;
  std::memcpy(packet.data() + 4, &identifier, sizeof identifier);  // as the host stores it
  const std::uint16_t checksum = IcmpChecksum(packet);
  packet[2] = static_cast<std::uint8_t>(checksum >> 8);
  packet[3] = static_cast<std::uint8_t>(checksum);
  return packet;
}

std::uint16_t ProcessData(ServerContext& context, std::span<const std::uint8_t> datagram, IpAddress source,
                          const EchoMatch& match) {
  std::size_t headerLength = 0;
  if (match.withIpHeader) {
    headerLength = datagram.empty() ? 0 : std::size_t{static_cast<std::uint8_t>(datagram[0] & 0x0F)} * 4;
    // A header that claims more than arrived leaves no ICMP part at all.
    if (datagram.empty() || headerLength > datagram.size()) headerLength = datagram.size();
  }
  const std::span<const std::uint8_t> icmp = datagram.subspan(headerLength);
  if (icmp.size() < kEchoSize) {
    ReportFailure(context, "ProcessData", "Error in ICMPlen", "", kSeverityAbandon, 0);
    return kPingNoAnswer;
  }
  if (icmp[0] == kEchoReply) {
    // Raw sockets see every reply that reaches this machine: only the
    // target's answer to our identifier counts.
    if (source != match.target) return kPingNotOurs;
    if (match.checkIdentifier && hostOrderIdentifier(icmp.data()) != match.identifier) return kPingNotOurs;
    return kPingAnswered;
  }
  if (icmp[0] == kDestinationUnreachable) {
    if (icmp.size() < kUnreachableMinimum) {
      ReportFailure(context, "ProcessData", "Error in ICMPlen", "", kSeverityAbandon, 0);
      return kPingNoAnswer;
    }
    // The report quotes the IP header and first 8 bytes of the datagram it
    // is about: only one about our echo request to the target counts.
    const std::span<const std::uint8_t> quoted = icmp.subspan(kEchoSize);
    const std::size_t quotedHeader = std::size_t{static_cast<std::uint8_t>(quoted[0] & 0x0F)} * 4;
    if (quotedHeader < 20 || quotedHeader + kEchoSize > quoted.size()) return kPingNotOurs;
    if (quoted[9] != platform::kIcmpProtocol || loadBigEndian32(quoted.data() + 16) != match.target.hostOrder()) {
      return kPingNotOurs;
    }
    const std::uint8_t* request = quoted.data() + quotedHeader;
    if (request[0] != kEchoRequest) return kPingNotOurs;
    if (match.checkIdentifier && hostOrderIdentifier(request) != match.identifier) return kPingNotOurs;
    return kPingUnreachable;
  }
  return kPingNotOurs;
}

std::uint16_t PingIPAddr(ServerContext& context, IpAddress address, std::stop_token stop,
                         std::chrono::milliseconds timeout) {
  platform::IcmpSocket socket;
  EchoMatch match;
  match.target = address;
  match.identifier = static_cast<std::uint16_t>(platform::processId());
  const platform::NetStatus opened = socket.open();
  if (!opened.ok()) {
    ReportFailure(context, kPingFunction, "Unable to create raw socket", "", kSeverityAbandon, opened.error);
    return kPingNoAnswer;
  }
  match.withIpHeader = socket.withIpHeader();
  // The kernel gives a datagram socket an identifier of its own and passes
  // it only the replies that carry it.
  match.checkIdentifier = match.withIpHeader;
  const std::array<std::uint8_t, 8> request = buildEchoRequest(match.identifier);
  const platform::NetStatus sent = socket.send(address.hostOrder(), request);
  if (!sent.ok()) {
    // Nothing went out, so nothing can answer: no need to wait.
    ReportFailure(context, kPingFunction, "Unable to send echo request", address.dotted(), kSeverityAbandon,
                  sent.error);
    return kPingNoAnswer;
  }

  // One deadline for the whole ping, however many foreign datagrams arrive.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::array<std::uint8_t, kReceiveBufferSize> buffer{};
  int error = 0;
  for (;;) {
    if (stop.stop_requested()) return kPingNoAnswer;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return kPingNoAnswer;
    const platform::WaitOutcome waited = platform::waitReadable(socket.fd(), nullptr, std::min(left, kStopCheck), &error);
    if (waited == platform::WaitOutcome::TimedOut || waited == platform::WaitOutcome::Woken) continue;
    if (waited == platform::WaitOutcome::Failed) {
      ReportFailure(context, kPingFunction, "WaitForSingleObject failed", "", kSeverityAbandon, error);
      return kPingNoAnswer;
    }
    platform::ReceivedDatagram received;
    const platform::NetStatus status = socket.receive(buffer, received);
    if (status.code == platform::NetCode::Truncated) continue;  // far longer than any reply of ours
    // A failed receive is judged as an empty datagram, as it always was.
    const std::size_t size = status.ok() ? received.size : 0;
    const std::uint16_t result = ProcessData(context, std::span<const std::uint8_t>(buffer.data(), size),
                                             IpAddress::fromHostOrder(received.source.address), match);
    if (result != kPingNotOurs) return result;
  }
}

}  // namespace quorix::server
