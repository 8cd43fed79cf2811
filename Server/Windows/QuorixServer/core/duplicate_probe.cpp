#include "Server/Windows/QuorixServer/core/duplicate_probe.h"

#include <cerrno>
#include <future>
#include <thread>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Server/Windows/QuorixServer/core/broadcast.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/core/server_context.h"

namespace quorix::server {

namespace {

constexpr std::uint32_t kAnswerPending = 2;
constexpr std::uint32_t kAnswerOtherServer = 1;
constexpr std::uint32_t kAnswerStopped = 0;

struct ProbeRecord {
  std::uint32_t answer = kAnswerPending;
  std::uint32_t address = 0;
};

// Receives until another server answers or our own stop datagram arrives.
void ListenForQuorixPoll(ServerContext& context, platform::Socket& socket, ProbeRecord& record) {
  for (;;) {
    std::uint8_t code[2];
    platform::ReceivedDatagram datagram;
    const platform::NetStatus status = platform::receiveDatagram(socket, code, datagram);
    if (!status.ok()) {
      if (status.code == platform::NetCode::SystemError) {
        ReportFailure(context, "ListenForQuorixPoll", "Recvfrom failed",
                      platform::formatDotted(datagram.source.address), kSeverityAbandon, status.error);
      }
      continue;
    }
    if (datagram.size != sizeof code) continue;
    const std::uint16_t value = loadU16(code);
    if (value == STOP_POLL_LISTENER || value == SERVER_REPLY) {
      record.answer = value == SERVER_REPLY ? kAnswerOtherServer : kAnswerStopped;
      record.address = datagram.source.address;
      socket.shutdownAndClose();
      return;
    }
  }
}

}  // namespace

ProbeOutcome ProbeForOtherServer(ServerContext& context, const ProbeTimings& timings) {
  const ServerEndpoints& endpoints = context.endpoints;
  platform::Socket socket;
  platform::NetStatus status = platform::openUdpSocket(socket);
  if (!status.ok()) {
    ReportFailure(context, "ListenForQuorixPoll", "Can't open datagram socket", "", kSeverityFatalSetup, status.error);
    return {};
  }
  status = platform::bindSocket(socket, {endpoints.bindAddress, endpoints.udpPort});
  if (!status.ok()) {
    ReportFailure(context, "ListenForQuorixPoll", "Can't bind local address", "", kSeverityFatalSetup, status.error);
    return {};
  }
  ProbeRecord record;
  std::packaged_task<void()> listen([&] { ListenForQuorixPoll(context, socket, record); });
  std::future<void> ended = listen.get_future();
  std::thread listener;
  try {
    listener = std::thread(std::move(listen));
  } catch (const std::system_error& error) {
    ReportFailure(context, "StartServer", "CreateThread() failed for ListenForQuorixPoll", "", kSeverityFatalSetup,
                  error.code().value());
    return {};
  }

  for (int i = 0; i < timings.broadcasts; ++i) {
    SendBroadcastMessage(context, SRV_FINDSERVER, endpoints.udpPort, kBroadcastAddress);
    std::this_thread::sleep_for(timings.interval);
  }
  if (ended.wait_for(timings.wait) != std::future_status::ready) {
    SendBroadcastMessage(context, STOP_POLL_LISTENER, endpoints.udpPort, platform::kLoopbackAddress);
    if (ended.wait_for(timings.wait) != std::future_status::ready) {
      ReportFailure(context, "StartServer", "Error terminating thread", "", kSeverityFatalSetup, ETIMEDOUT);
      listener.detach();
      return {};
    }
  }
  listener.join();
  ProbeOutcome outcome;
  outcome.otherServerRunning = record.answer == kAnswerOtherServer;
  outcome.otherServerAddress = record.address;
  return outcome;
}

}  // namespace quorix::server
