#include "Server/Windows/QuorixServer/testing/hanging_delivery.h"

#include "Common/wire_codes.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/relay/relay_settings.h"

namespace quorix::server::testing {

namespace {

RelaySettings hangingRelay() {
  RelaySettings relay;
  relay.beforeAttempt = std::chrono::milliseconds(0);
  relay.beforeReport = std::chrono::milliseconds(0);
  relay.connectTimeout = std::chrono::milliseconds(5'000);
  relay.sendTimeout = std::chrono::milliseconds(20'000);
  return relay;
}

constexpr std::size_t kBodyBytes = 16u << 20;

}  // namespace

HangingDelivery::HangingDelivery(ServerContext& context, std::uint16_t serverPort)
    : pcs_(context, hangingRelay()),
      serverPort_(serverPort),
      silent_(openTestListener({platform::kLoopbackAddress, 0})) {
  pcs_.addStoppedPc("pc1");
  pcs_.addStoppedPc("pc2");
  platform::Ipv4Endpoint local;
  const std::uint16_t silentPort = silent_.valid() && platform::localEndpoint(silent_, local).ok() ? local.port : 0;
  const IpAddress pc2 = pcs_.addressOf("pc2");
  const auto others = context.relay.messageEndpoint;
  context.relay.messageEndpoint = [pc2, silentPort, others](IpAddress address) {
    return address == pc2 ? platform::Ipv4Endpoint{platform::kLoopbackAddress, silentPort} : others(address);
  };
}

HangingDelivery::~HangingDelivery() { release(); }

bool HangingDelivery::start(std::chrono::milliseconds within) {
  if (!silent_.valid()) return false;
  if (!platform::connectTcp({platform::kLoopbackAddress, serverPort_}, within, sender_).ok()) return false;
  const Bytes request = senderBytes(MESSAGE, makeNote(1, "pc1", "pc2", Bytes(kBodyBytes, 'x')));
  if (request.empty() || !platform::sendAll(sender_, request.data(), request.size(), within).ok()) return false;
  // The server is delivering once pc2's queue holds its connection.
  return platform::waitReadable(silent_.fd(), nullptr, within) == platform::WaitOutcome::Readable;
}

void HangingDelivery::release() {
  silent_.close();
  sender_.close();
}

}  // namespace quorix::server::testing
