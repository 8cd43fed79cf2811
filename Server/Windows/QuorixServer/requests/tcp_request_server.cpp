#include "Server/Windows/QuorixServer/requests/tcp_request_server.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "Platform/processes/memory_release.h"
#include "Platform/network/network_interfaces.h"
#include "Platform/network/socket.h"
#include "Platform/network/tcp_listener.h"
#include "Server/Windows/QuorixServer/core/fatal_exit.h"
#include "Server/Windows/QuorixServer/requests/request_dispatch.h"
#include "Server/Windows/QuorixServer/config/server_log.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/requests/arriving_choice.h"
#include "Server/Windows/QuorixServer/requests/connection_task.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"

namespace quorix::server {

namespace {

constexpr const char* kTcpServerFunction = "HandleRequest";
// Connections waiting for accept. A backlog of 5 makes the kernel drop the
// SYNs of a sixth simultaneous client, which then waits a whole second to
// retry; the system's maximum lets bursts through.
const int kBacklog = platform::kMaxListenBacklog;
constexpr int kListenAttempts = 20;
// The pause after accept ran short of descriptors or memory.
constexpr std::chrono::milliseconds kShortagePause{100};
// The least time between two returns of freed memory to the system.
constexpr std::chrono::milliseconds kMemoryReturnInterval{2000};

}  // namespace

TcpRequestServer::TcpRequestServer(ServerContext& context, WorkerPool& pool)
    : context_(context),
      pool_(pool),
      arrivingLimit_(std::max<std::size_t>(pool.limits().maxThreads / 2, 1)),
      desk_(*this, pool) {
  arrivalBudget_.onRefusal([this] {
    WriteErrorLog(context_, quotedFunction(kTcpServerFunction),
                  "Arriving requests hold the most memory they may: request closed", "", ENOBUFS);
  });
}

void TcpRequestServer::open() {
  const ServerEndpoints& endpoints = context_.endpoints;
  platform::ListenStep step = platform::ListenStep::Socket;
  platform::NetStatus status =
      platform::openListener({endpoints.bindAddress, endpoints.tcpPort}, kBacklog, listener_, &step);
  for (int attempt = 1; !status.ok() && step == platform::ListenStep::Listen; ++attempt) {
    if (attempt == kListenAttempts) {
      ReportFailure(context_, kTcpServerFunction, "listen() error", "", kSeverityFatal, status.error);
      return;
    }
    context_.state.sleepUnlessStopping(std::chrono::milliseconds(1000));
    status = platform::listenAgain(listener_, kBacklog);
  }
  if (!status.ok() && step == platform::ListenStep::Socket) {
    ReportFailure(context_, kTcpServerFunction, "Can't open stream socket", "", kSeverityFatalSetup, status.error);
    return;
  }
  if (!status.ok()) {
    ReportFailure(context_, kTcpServerFunction, "Can't bind local address", "", kSeverityFatal, status.error);
    return;
  }
  platform::Ipv4Endpoint local;
  if (platform::localEndpoint(listener_, local).ok()) port_ = local.port;
  std::vector<platform::InterfaceAddress> interfaces;
  if (platform::listInterfaceAddresses(interfaces).ok()) {
    for (const platform::InterfaceAddress& each : interfaces) ownAddresses_.push_back(each.address);
  }
  // The listener stays non-blocking: the accepting workers and the status
  // desk wait for it in poll(), and whoever comes second to a connection
  // finds none waiting instead of blocking in accept().
}

void TcpRequestServer::start() {
  pool_.watchSource([this] { desk_.nudge(); });
  if (!desk_.start()) {
    ReportFailure(context_, "StartServer", "CreateThread() failed for HandleRequest", "", kSeverityFatalSetup, EAGAIN);
    return;
  }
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
        // Another thread (or the desk) took it first.
        if (platform::waitReadable(listener_.fd(), &wake_, std::chrono::milliseconds(-1), &error) ==
            platform::WaitOutcome::Failed) {
          ReportFailure(context_, kTcpServerFunction, "accept() error", "", kSeverityFatal, error);
          return Next::Closed;
        }
        continue;
      case platform::AcceptCode::Transient:
        // One failed connection, or a passing shortage: the listener is fine.
        WriteErrorLog(context_, quotedFunction(kTcpServerFunction), "accept() error", "", error);
        if (platform::isResourceShortage(error)) {
          (void)platform::waitReadable(wake_.fd(), nullptr, kShortagePause);  // ends early on close()
        }
        continue;
      case platform::AcceptCode::Fatal:
        ReportFailure(context_, kTcpServerFunction, "accept() error", "", kSeverityFatal, error);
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

TcpRequestServer::DeskAccept TcpRequestServer::acceptForDesk(std::unique_ptr<ConnectionTask>& task) {
  platform::Socket connection;
  platform::Ipv4Endpoint peer;
  int error = 0;
  switch (platform::acceptConnection(listener_, connection, peer, error)) {
    case platform::AcceptCode::NoneWaiting: return DeskAccept::NoneWaiting;
    case platform::AcceptCode::Transient:
      if (closing_.load(std::memory_order_acquire)) return DeskAccept::Failed;
      WriteErrorLog(context_, quotedFunction(kTcpServerFunction), "accept() error", "", error);
      return platform::isResourceShortage(error) ? DeskAccept::Failed : DeskAccept::Refused;
    case platform::AcceptCode::Fatal:
      // The workers report a broken listener when they next wait on it.
      return DeskAccept::Failed;
    case platform::AcceptCode::Accepted: break;
  }
  if (!admit(peer.address)) {
    connection.shutdownAndClose();
    return DeskAccept::Refused;
  }
  task = std::make_unique<ConnectionTask>(*this, std::move(connection), peer.address);
  return DeskAccept::Taken;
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
  ReportFailure(context_, kTcpServerFunction, "PerformActionOnRequest creation failed", connection.peerText(),
                kSeverityAbandon, EAGAIN);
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
    WriteErrorLog(context_, quotedFunction(kTcpServerFunction), "Connections over the limit for one address closed",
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
      // One makes room, by address and silence. Its thread is waiting on it,
      // so its socket is still open: shut down, it wakes and ends its request.
      std::vector<ArrivingEntry> entries;
      entries.reserve(arriving_.size());
      for (const ArrivingConnection* each : arriving_) {
        entries.push_back({each->request->peerAddress, each->request->progress.lastByteAt()});
      }
      const std::size_t closed = chooseArrivingToClose(entries, connection.request->peerAddress);
      ArrivingConnection& victim = *arriving_[closed];
      platform::shutdownBothWays(victim.request->socket.fd());
      evictedPeer = victim.request->peerText;
      removeArrivingLocked(closed);
      ++evictions_;
    }
    connection.slot = arriving_.size();
    arriving_.push_back(&connection);
  }
  if (!evictedPeer.empty()) {
    WriteErrorLog(context_, quotedFunction(kTcpServerFunction), "Silent connection closed to make room for a new one",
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
  desk_.stop();         // closes the connections it still waited on
  pool_.watchSource({});
  listener_.close();
  std::unique_lock<std::mutex> lock(connectionsMutex_);
  stopped_ = true;
  // Wakes every receive still waiting on a peer; the descriptors themselves
  // are closed by their requests as they end.
  for (int fd : connections_) platform::shutdownBothWays(fd);
  allEnded_.wait(lock, [this] { return liveRequests_ == 0; });
}

}  // namespace quorix::server
