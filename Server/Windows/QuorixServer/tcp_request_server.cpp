#include "Server/Windows/QuorixServer/tcp_request_server.h"

#include <sys/socket.h>

#include "Platform/tcp_listener.h"
#include "Server/Windows/QuorixServer/fatal_exit.h"
#include "Server/Windows/QuorixServer/request_dispatch.h"
#include "Server/Windows/QuorixServer/server_log.h"
#include "Server/Windows/QuorixServer/server_runtime.h"
#include "Server/Windows/QuorixServer/server_threads.h"
#include "Server/Windows/QuorixServer/tcp_request.h"

namespace quorix::server {

namespace {

constexpr const char* kFunction = "HandleRequest";
// Connections waiting for accept. A backlog of 5 makes the kernel drop the
// SYNs of a sixth simultaneous client, which then waits a whole second to
// retry; the system's maximum lets bursts through.
constexpr int kBacklog = SOMAXCONN;
constexpr int kListenAttempts = 20;

// One connection on its way through a worker (PerformActionOnRequest).
class ConnectionTask final : public PoolTask {
 public:
  ConnectionTask(TcpRequestServer& server, platform::Socket socket, std::uint32_t peer)
      : server_(server), request_(std::move(socket), peer, serverEndpoints().receiveTimeout) {}

  void run() override {
    const int fd = request_.socket.fd();
    server_.registerConnection(fd);
    PerformActionOnRequest(request_);
    server_.unregisterConnection(fd);
  }

 private:
  TcpRequestServer& server_;
  TcpRequest request_;  // closed when the task is destroyed
};

}  // namespace

void TcpRequestServer::open() {
  const ServerEndpoints& endpoints = serverEndpoints();
  platform::ListenStep step = platform::ListenStep::Socket;
  platform::NetStatus status =
      platform::openListener({endpoints.bindAddress, endpoints.tcpPort}, kBacklog, listener_, &step);
  for (int attempt = 1; !status.ok() && step == platform::ListenStep::Listen; ++attempt) {
    if (attempt == kListenAttempts) {
      ReportFailure(kFunction, "listen() error", "", kSeverityFatal, status.error);
      return;
    }
    serverState().sleepUnlessStopping(std::chrono::milliseconds(1000));
    status = platform::listenAgain(listener_, kBacklog);
  }
  if (!status.ok() && step == platform::ListenStep::Socket) {
    ReportFailure(kFunction, "Can't open stream socket", "", kSeverityFatalSetup, status.error);
    return;
  }
  if (!status.ok()) {
    ReportFailure(kFunction, "Can't bind local address", "", kSeverityFatal, status.error);
    return;
  }
  platform::Ipv4Endpoint local;
  if (platform::localEndpoint(listener_, local).ok()) port_ = local.port;
}

void TcpRequestServer::start() { startServerThread(acceptThread_, "HandleRequest", [this] { HandleRequest(); }); }

void TcpRequestServer::HandleRequest() {
  for (;;) {
    int error = 0;
    const platform::WaitOutcome outcome =
        platform::waitReadable(listener_.fd(), &wake_, std::chrono::milliseconds(-1), &error);
    if (outcome == platform::WaitOutcome::Woken) return;
    if (outcome == platform::WaitOutcome::Failed) {
      ReportFailure(kFunction, "accept() error", "", kSeverityFatal, error);
      return;
    }
    acceptWaiting();
  }
}

// Accepts every connection waiting now and hands each to the pool.
void TcpRequestServer::acceptWaiting() {
  for (;;) {
    platform::Socket connection;
    platform::Ipv4Endpoint peer;
    int error = 0;
    switch (platform::acceptConnection(listener_, connection, peer, error)) {
      case platform::AcceptCode::NoneWaiting:
        return;
      case platform::AcceptCode::Transient:
        // One failed connection, or a passing shortage: the listener is fine.
        WriteErrorLog(quotedFunction(kFunction), "accept() error", "", error);
        if (platform::isResourceShortage(error)) {
          serverState().sleepUnlessStopping(std::chrono::milliseconds(100));
          return;
        }
        continue;
      case platform::AcceptCode::Fatal:
        ReportFailure(kFunction, "accept() error", "", kSeverityFatal, error);
        return;
      case platform::AcceptCode::Accepted:
        break;
    }
    std::unique_ptr<PoolTask> task = std::make_unique<ConnectionTask>(*this, std::move(connection), peer.address);
    if (!pool_.submit(task)) {
      ReportFailure(kFunction, "PerformActionOnRequest creation failed", platform::formatDotted(peer.address),
                    kSeverityAbandon, EAGAIN);
      // Destroying the task shuts the connection down and closes it.
    }
  }
}

void TcpRequestServer::registerConnection(int fd) {
  std::lock_guard<std::mutex> lock(connectionsMutex_);
  connections_.insert(fd);
  if (stopped_) ::shutdown(fd, SHUT_RDWR);
}

void TcpRequestServer::unregisterConnection(int fd) {
  std::lock_guard<std::mutex> lock(connectionsMutex_);
  connections_.erase(fd);
}

void TcpRequestServer::stop() {
  wake_.raise();
  if (acceptThread_.joinable()) acceptThread_.join();
  listener_.close();
  std::lock_guard<std::mutex> lock(connectionsMutex_);
  stopped_ = true;
  // Wakes every receive still waiting on a peer; the descriptors themselves
  // are closed by their tasks.
  for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
}

}  // namespace quorix::server
