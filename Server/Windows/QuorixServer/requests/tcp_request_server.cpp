#include "Server/Windows/QuorixServer/requests/tcp_request_server.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "Platform/memory_release.h"
#include "Platform/network_interfaces.h"
#include "Platform/socket.h"
#include "Platform/tcp_listener.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/requests/request_dispatch.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"

namespace quorix::server {

namespace {

constexpr const char* kFunction = "HandleRequest";
// Connections waiting for accept. A backlog of 5 makes the kernel drop the
// SYNs of a sixth simultaneous client, which then waits a whole second to
// retry; the system's maximum lets bursts through.
const int kBacklog = platform::kMaxListenBacklog;
constexpr int kListenAttempts = 20;
// The pause after accept ran short of descriptors or memory.
constexpr std::chrono::milliseconds kShortagePause{100};
// The least time between two returns of freed memory to the system.
constexpr std::chrono::milliseconds kMemoryReturnInterval{2000};

// One accepted connection, served by the thread that accepted it
// (PerformActionOnRequest). Destroying it, run or not, shuts the connection
// down and closes it.
class ConnectionTask final : public PoolTask, private platform::PeerWaitObserver {
 public:
  ConnectionTask(TcpRequestServer& server, platform::Socket socket, std::uint32_t peer)
      : server_(server), request_(std::move(socket), peer, server.context().endpoints.receiveTimeout) {
    server_.beginConnection(request_.socket.fd());
    arriving_.request = &request_;
    request_.progress.observeWaits(this);
  }
  ~ConnectionTask() override { server_.endConnection(request_); }
  ConnectionTask(const ConnectionTask&) = delete;
  ConnectionTask& operator=(const ConnectionTask&) = delete;

  void run() override { PerformActionOnRequest(server_.context(), request_); }
  void failed(const char* what) noexcept override {
    try {
      ReportFailedRequest(server_.context(), request_, what);
    } catch (...) {
      // Not even the report could be made (memory): the connection still closes.
    }
  }
  const std::string& peerText() const { return request_.peerText; }

 private:
  void waitBegins() override { server_.beginArriving(arriving_); }
  void waitEnds() override { server_.endArriving(arriving_); }

  TcpRequestServer& server_;
  TcpRequest request_;
  ArrivingConnection arriving_;
};

}  // namespace

TcpRequestServer::TcpRequestServer(ServerContext& context, WorkerPool& pool)
    : context_(context), pool_(pool), arrivingLimit_(std::max<std::size_t>(pool.limits().maxThreads / 2, 1)) {}

void TcpRequestServer::open() {
  const ServerEndpoints& endpoints = context_.endpoints;
  platform::ListenStep step = platform::ListenStep::Socket;
  platform::NetStatus status =
      platform::openListener({endpoints.bindAddress, endpoints.tcpPort}, kBacklog, listener_, &step);
  for (int attempt = 1; !status.ok() && step == platform::ListenStep::Listen; ++attempt) {
    if (attempt == kListenAttempts) {
      ReportFailure(context_, kFunction, "listen() error", "", kSeverityFatal, status.error);
      return;
    }
    context_.state.sleepUnlessStopping(std::chrono::milliseconds(1000));
    status = platform::listenAgain(listener_, kBacklog);
  }
  if (!status.ok() && step == platform::ListenStep::Socket) {
    ReportFailure(context_, kFunction, "Can't open stream socket", "", kSeverityFatalSetup, status.error);
    return;
  }
  if (!status.ok()) {
    ReportFailure(context_, kFunction, "Can't bind local address", "", kSeverityFatal, status.error);
    return;
  }
  platform::Ipv4Endpoint local;
  if (platform::localEndpoint(listener_, local).ok()) port_ = local.port;
  std::vector<platform::InterfaceAddress> interfaces;
  if (platform::listInterfaceAddresses(interfaces).ok()) {
    for (const platform::InterfaceAddress& each : interfaces) ownAddresses_.push_back(each.address);
  }
  // Accepting threads block in accept() itself, where the kernel wakes just
  // one of them per connection. Should this fail, next() waits in poll().
  (void)platform::setNonBlocking(listener_, false);
}

void TcpRequestServer::start() {
  if (!pool_.attach(*this) && !pool_.stopping()) {
    ReportFailure(context_, "StartServer", "CreateThread() failed for HandleRequest", "", kSeverityFatalSetup, EAGAIN);
  }
}

TaskSource::Next TcpRequestServer::next(std::unique_ptr<PoolTask>& task) {
  for (;;) {
    platform::Socket connection;
    platform::Ipv4Endpoint peer;
    int error = 0;
    const platform::AcceptCode code = platform::acceptConnection(listener_, connection, peer, error);
    // A listener shut down by close() fails every accept, in progress or later.
    if (code != platform::AcceptCode::Accepted && closing_.load(std::memory_order_acquire)) return Next::Closed;
    switch (code) {
      case platform::AcceptCode::NoneWaiting:
        // Only a listener left non-blocking gets here.
        if (platform::waitReadable(listener_.fd(), &wake_, std::chrono::milliseconds(-1), &error) ==
            platform::WaitOutcome::Failed) {
          ReportFailure(context_, kFunction, "accept() error", "", kSeverityFatal, error);
          return Next::Closed;
        }
        continue;
      case platform::AcceptCode::Transient:
        // One failed connection, or a passing shortage: the listener is fine.
        WriteErrorLog(context_, quotedFunction(kFunction), "accept() error", "", error);
        if (platform::isResourceShortage(error)) {
          (void)platform::waitReadable(wake_.fd(), nullptr, kShortagePause);  // ends early on close()
        }
        continue;
      case platform::AcceptCode::Fatal:
        ReportFailure(context_, kFunction, "accept() error", "", kSeverityFatal, error);
        return Next::Closed;
      case platform::AcceptCode::Accepted:
        if (!admit(peer.address)) {
          connection.shutdownAndClose();
          continue;
        }
        task = std::make_unique<ConnectionTask>(*this, std::move(connection), peer.address);
        return Next::Task;
    }
  }
}

void TcpRequestServer::close() {
  closing_.store(true, std::memory_order_release);
  wake_.raise();
  // Wakes every thread blocked in accept(); the listener refuses connections
  // from now on.
  if (listener_.valid()) platform::shutdownBothWays(listener_.fd());
}

void TcpRequestServer::reject(std::unique_ptr<PoolTask> task) {
  const auto& connection = static_cast<const ConnectionTask&>(*task);
  ReportFailure(context_, kFunction, "PerformActionOnRequest creation failed", connection.peerText(), kSeverityAbandon,
                EAGAIN);
  // Destroying the task shuts the connection down and closes it.
}

bool TcpRequestServer::isOwnAddress(std::uint32_t address) const {
  if ((address >> 24) == 127) return true;
  for (std::uint32_t own : ownAddresses_) {
    if (own == address) return true;
  }
  return false;
}

std::size_t TcpRequestServer::connectionsPerAddress() {
  const std::uint64_t generation = context_.settings.generation();
  if (generation != limitGeneration_) {
    limit_ = context_.settings.current().maxConnectionsPerAddress;
    limitGeneration_ = generation;
  }
  return limit_;
}

bool TcpRequestServer::admit(std::uint32_t peer) {
  bool logRefusal = false;
  {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    std::size_t& count = perAddress_[peer];
    const std::size_t limit = connectionsPerAddress();
    if (limit == 0 || count < limit || (!limitOwnAddresses_ && isOwnAddress(peer))) {
      ++count;
      return true;
    }
    logRefusal = refusalLogged_.insert(peer).second;
  }
  if (logRefusal) {
    WriteErrorLog(context_, quotedFunction(kFunction), "Connections over the limit for one address closed",
                  platform::formatDotted(peer), 0);
  }
  return false;
}

std::size_t TcpRequestServer::connectionsFrom(std::uint32_t address) const {
  std::lock_guard<std::mutex> lock(connectionsMutex_);
  const auto counted = perAddress_.find(address);
  return counted == perAddress_.end() ? 0 : counted->second;
}

void TcpRequestServer::beginConnection(int fd) {
  std::lock_guard<std::mutex> lock(connectionsMutex_);
  connections_.insert(fd);
  ++liveRequests_;
  if (stopped_) platform::shutdownBothWays(fd);
}

void TcpRequestServer::endConnection(TcpRequest& request) {
  {
    // Forgotten before it is closed: once closed, its number may come back
    // with a connection accepted meanwhile.
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    connections_.erase(request.socket.fd());
  }
  request.socket.shutdownAndClose();
  {
    std::lock_guard<std::mutex> lock(connectionsMutex_);
    const auto counted = perAddress_.find(request.peerAddress);
    if (counted != perAddress_.end() && --counted->second == 0) {
      perAddress_.erase(counted);
      refusalLogged_.erase(request.peerAddress);
    }
    if (--liveRequests_ == 0) allEnded_.notify_all();
  }
  returnFreedMemory();
}

std::size_t TcpRequestServer::arrivingCount() const {
  std::lock_guard<std::mutex> lock(arrivingMutex_);
  return arriving_.size();
}

std::uint64_t TcpRequestServer::arrivingEvictions() const {
  std::lock_guard<std::mutex> lock(arrivingMutex_);
  return evictions_;
}

void TcpRequestServer::beginArriving(ArrivingConnection& connection) {
  std::string evictedPeer;
  {
    std::lock_guard<std::mutex> lock(arrivingMutex_);
    if (arriving_.size() >= arrivingLimit_) {
      // The one that has gone longest without a byte makes room. Its thread
      // is waiting on it, so its socket is still open: shut down, it wakes
      // and ends its request.
      std::size_t oldest = 0;
      for (std::size_t i = 1; i < arriving_.size(); ++i) {
        if (arriving_[i]->request->progress.lastByteAt() < arriving_[oldest]->request->progress.lastByteAt()) {
          oldest = i;
        }
      }
      ArrivingConnection& victim = *arriving_[oldest];
      platform::shutdownBothWays(victim.request->socket.fd());
      evictedPeer = victim.request->peerText;
      removeArrivingLocked(oldest);
      ++evictions_;
    }
    connection.slot = arriving_.size();
    arriving_.push_back(&connection);
  }
  if (!evictedPeer.empty()) {
    WriteErrorLog(context_, quotedFunction(kFunction), "Silent connection closed to make room for a new one",
                  evictedPeer, 0);
  }
}

void TcpRequestServer::endArriving(ArrivingConnection& connection) {
  std::lock_guard<std::mutex> lock(arrivingMutex_);
  if (connection.slot == ArrivingConnection::kNotArriving) return;  // shut down to make room
  removeArrivingLocked(connection.slot);
}

void TcpRequestServer::removeArrivingLocked(std::size_t slot) {
  ArrivingConnection* removed = arriving_[slot];
  arriving_[slot] = arriving_.back();
  arriving_[slot]->slot = slot;
  arriving_.pop_back();
  removed->slot = ArrivingConnection::kNotArriving;
}

void TcpRequestServer::returnFreedMemory() {
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  std::int64_t last = lastMemoryReturn_.load(std::memory_order_relaxed);
  if (now - last < kMemoryReturnInterval.count()) return;
  // One thread wins the turn; the others go on at once.
  if (!lastMemoryReturn_.compare_exchange_strong(last, now, std::memory_order_relaxed)) return;
  (void)platform::returnFreedMemoryToSystem();
}

void TcpRequestServer::stop() {
  pool_.detach(*this);  // wakes the accepting threads; none accepts after this
  listener_.close();
  std::unique_lock<std::mutex> lock(connectionsMutex_);
  stopped_ = true;
  // Wakes every receive still waiting on a peer; the descriptors themselves
  // are closed by their requests as they end.
  for (int fd : connections_) platform::shutdownBothWays(fd);
  allEnded_.wait(lock, [this] { return liveRequests_ == 0; });
}

}  // namespace quorix::server
