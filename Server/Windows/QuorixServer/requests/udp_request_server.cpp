#include "Server/Windows/QuorixServer/requests/udp_request_server.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/network/host_names.h"
#include "Server/Windows/QuorixServer/core/broadcast.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/ip_address.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/core/server_threads.h"
#include "Server/Windows/QuorixServer/machines/host_lookup.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/relay/silent_pcs.h"
#include "Server/Windows/QuorixServer/relay/unsent_store.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"

namespace quorix::server {

namespace {

constexpr const char* kUdpServerFunction = "HandlePollRequest";

// Replies with a bare code through the listening socket; false when the send failed.
bool reply(const UdpRequest& request, std::uint16_t code, platform::Ipv4Endpoint to) {
  std::uint8_t bytes[2];
  storeU16(bytes, code);
  const platform::NetStatus status = platform::sendDatagram(*request.listener, to, bytes);
  if (!status.ok()) errno = status.error;
  return status.ok();
}

// What follows the answer to CLI_FINDSERVER.
void serveClientFindServer(ServerContext& context, const UdpRequest& request, const std::string& sender) {
  WriteMsgLog(context, EventLog::Client, kUdpServerFunction,
              withPeer("Client: %s: Polled for server with CLI_FINDSERVER. REPLIED.", sender));
  const IpAddress source = IpAddress::fromHostOrder(request.source.address);
  std::string name;
  std::vector<IpAddress> addresses;
  platform::LookupStatus status;
  if (!lookUpSystemName(context, source, name, &addresses, &status)) {
    ReportFailure(context, kUdpServerFunction, "Error getting host entry for", sender, kSeverityAbandon, status.error);
    return;
  }
  InsertToSystemList(context, name, addresses, CLIENT_ALIVE);
  SendBroadcastMessage(context, SYSTEM_INFO, context.endpoints.clientUdpPort, request.source.address);
  // Its stored notes, when the store's index says some wait for it; a PC
  // that did not answer a delivery before is tried again.
  PcAnnounced(context, name);
  ScheduleUnSentMessage(context, name);
}

void serveClientDown(ServerContext& context, const UdpRequest& request) {
  const IpAddress source = IpAddress::fromHostOrder(request.source.address);
  std::string name;
  FindSystemByAddr(context, source, name);
  WriteMsgLog(context, EventLog::Client, kUdpServerFunction,
              "Client going down. SystemName = " + escapeLogText(name) + "\n");
  ModifySystemState(context, source, SYSTEM_DOWN);
}

}  // namespace

void AnswerUDPRequest(ServerContext& context, const UdpRequest& request) {
  const bool ready = context.state.ready();
  switch (request.code) {
    case SRV_FINDSERVER:
      // Answered even during start-up, so a second server learns of this one.
      reply(request, SERVER_REPLY, {request.source.address, context.endpoints.udpPort});
      return;
    case CLI_FINDSERVER:
    case API_FINDSERVER:
      if (ready && !reply(request, request.code == CLI_FINDSERVER ? SERVER_REPLY : API_SERVER_REPLY, request.source)) {
        ReportFailure(context, kUdpServerFunction, "Unable to send message",
                      platform::formatDotted(request.source.address), kSeverityAbandon, errno);
      }
      return;
    default:
      return;
  }
}

void PerformUDPRequest(ServerContext& context, const UdpRequest& request) {
  const std::string sender = platform::formatDotted(request.source.address);
  const bool ready = context.state.ready();
  switch (request.code) {
    case SRV_FINDSERVER:
      WriteMsgLog(context, EventLog::Server, kUdpServerFunction,
                  withPeer("Server: %s: Polled for server. REPLIED.", sender));
      return;
    case CLI_FINDSERVER:
      if (ready) serveClientFindServer(context, request, sender);
      return;
    case API_FINDSERVER:
      if (!ready) return;
      WriteMsgLog(context, EventLog::Client, kUdpServerFunction,
                  withPeer("Client: %s: Polled for server with API_FINDSERVER. REPLIED.", sender));
      return;
    case CLIENT_DOWN:
      if (ready) serveClientDown(context, request);
      return;
    default:
      ReportFailure(context, kUdpServerFunction, "Invalid REQUEST received", sender, kSeverityAbandon, 0);
      return;
  }
}

class UdpRequestServer::DatagramTask final : public PoolTask {
 public:
  DatagramTask(UdpRequestServer& server, const UdpRequest& request) : server_(server), request_(request) {}
  void run() override {
    server_.workStarted(request_.source.address, request_.code);
    PerformUDPRequest(server_.context_, request_);
  }
  void failed(const char* what) noexcept override {
    try {
      char message[96];
      std::snprintf(message, sizeof message, "Datagram 0x%04X abandoned: ", request_.code);
      WriteErrorLog(server_.context_, quotedFunction(kUdpServerFunction), std::string(message) + what,
                    platform::formatDotted(request_.source.address), 0);
    } catch (...) {
      // Not even the report could be made (memory).
    }
  }

 private:
  UdpRequestServer& server_;
  UdpRequest request_;
};

bool UdpRequestServer::beginWork(std::uint32_t source, std::uint16_t code) {
  std::lock_guard<std::mutex> lock(waitingMutex_);
  return waiting_.emplace(source, code).second;
}

void UdpRequestServer::workStarted(std::uint32_t source, std::uint16_t code) {
  std::lock_guard<std::mutex> lock(waitingMutex_);
  waiting_.erase({source, code});
}

void UdpRequestServer::start() {
  const ServerEndpoints& endpoints = context_.endpoints;
  platform::NetStatus status = platform::openUdpSocket(socket_);
  if (!status.ok()) {
    ReportFailure(context_, kUdpServerFunction, "Can't open datagram socket", "", kSeverityFatalSetup, status.error);
    return;
  }
  status = platform::bindSocket(socket_, {endpoints.bindAddress, endpoints.udpPort});
  if (!status.ok()) {
    ReportFailure(context_, kUdpServerFunction, "Can't bind local address", "", kSeverityFatalSetup, status.error);
    return;
  }
  platform::Ipv4Endpoint local;
  if (platform::localEndpoint(socket_, local).ok()) port_ = local.port;
  startServerThread(context_, listenerThread_, "HandlePollRequest", [this] { HandlePollRequest(); });
}

void UdpRequestServer::HandlePollRequest() {
  for (;;) {
    int error = 0;
    const platform::WaitOutcome outcome =
        platform::waitReadable(socket_.fd(), &wake_, std::chrono::milliseconds(-1), &error);
    if (outcome == platform::WaitOutcome::Woken) return;
    if (outcome == platform::WaitOutcome::Failed) {
      ReportFailure(context_, kUdpServerFunction, "Recvfrom failed", "", kSeverityAbandon, error);
      continue;
    }
    std::uint8_t code[2];
    platform::ReceivedDatagram datagram;
    const platform::NetStatus status = platform::receiveDatagram(socket_, code, datagram);
    // A datagram is exactly the 2-byte code: longer ones are not served, and
    // neither are shorter ones, whose code would be half garbage.
    if (!status.ok() || datagram.size != sizeof code) {
      const int failure = status.ok() ? EMSGSIZE : status.error;
      ReportFailure(context_, kUdpServerFunction, "Recvfrom failed", platform::formatDotted(datagram.source.address),
                    kSeverityAbandon, failure);
      continue;
    }
    const UdpRequest request{&socket_, loadU16(code), datagram.source};
    // The answer first, from this thread; the rest waits for the pool.
    AnswerUDPRequest(context_, request);
    if (!beginWork(request.source.address, request.code)) continue;  // the same work waits already
    std::unique_ptr<PoolTask> task = std::make_unique<DatagramTask>(*this, request);
    if (pool_.submit(task)) {
      dropLogged_ = false;
      continue;
    }
    // Dropped: the same work may be asked for again.
    workStarted(request.source.address, request.code);
    if (!dropLogged_) {
      dropLogged_ = true;
      ReportFailure(context_, kUdpServerFunction, "PerformUDPRequest creation failed",
                    platform::formatDotted(datagram.source.address), kSeverityAbandon, EAGAIN);
    }
  }
}

void UdpRequestServer::stop() {
  wake_.raise();
  if (listenerThread_.joinable()) listenerThread_.join();
}

void UdpRequestServer::close() { socket_.close(); }

}  // namespace quorix::server
