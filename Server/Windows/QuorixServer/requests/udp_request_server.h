// The UDP request server: one socket on the server's datagram port, one
// listener thread, and the worker pool that serves what follows each
// datagram. A datagram is a bare 2-byte code; any other size is refused
// and logged.
//
// Discovery is answered by the listener itself, at once, before anything
// else is done for the datagram: SERVER_REPLY and API_SERVER_REPLY never
// wait for a thread, a name look-up, a log line or the undelivered-note
// store, however many datagrams arrive. What follows an answer (its log
// line, the look-up and listing of the announcing PC, its inventory poll,
// its stored notes) and every other code is served on the datagrams' pool,
// apart from the TCP requests' pool, so that connections however many and
// slow never hold it up. A source that sends the same code again while
// the work for its last one still waits is served once for both, so one
// address cannot fill the pool. The pool is small and its queue short:
// when both are full the work is dropped (the answer went already), and the
// first drop of a run is logged, the next only after a datagram was served
// again. The stored notes of an announcing PC are delivered by a pass on
// the forwarding queue (unsent_store.h), only when the store's index says
// some wait for it; no datagram thread waits for a delivery.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "Platform/network/socket.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/requests/worker_pool.h"

namespace quorix::server {

struct ServerContext;

// One datagram's request, copied before the next datagram is received.
struct UdpRequest {
  const platform::Socket* listener;  // replies go out through the listening socket
  std::uint16_t code;
  platform::Ipv4Endpoint source;
};

// Answers a discovery datagram (SRV_FINDSERVER; CLI_FINDSERVER and
// API_FINDSERVER once the server is ready); other codes get no answer.
void AnswerUDPRequest(ServerContext& context, const UdpRequest& request);
// Serves what follows the datagram: the answer's log line, the announcing
// PC's listing, poll and stored notes, CLIENT_DOWN, or the log line of an
// invalid code.
void PerformUDPRequest(ServerContext& context, const UdpRequest& request);

// The limits of the datagrams' pool.
inline constexpr WorkerPoolLimits kDatagramPoolLimits{
    .maxThreads = 64, .reserveThreads = 2, .sourceWaiters = 0, .idleTime = std::chrono::seconds(10), .maxQueued = 512};

class UdpRequestServer {
 public:
  // Serves the context's endpoint; the context must outlive the server.
  UdpRequestServer(ServerContext& context, WorkerPool& pool) : context_(context), pool_(pool) {}
  ~UdpRequestServer() {
    stop();
    close();
  }
  UdpRequestServer(const UdpRequestServer&) = delete;
  UdpRequestServer& operator=(const UdpRequestServer&) = delete;

  // Opens and binds the socket and starts the listener thread
  // (HandlePollRequest). A socket that cannot be set up ends the server.
  void start();
  // Stops the listener; datagrams being served finish in the pool, which
  // must be stopped before close() and before this object goes away.
  void stop();
  // Closes the socket (after the pool has stopped).
  void close();

  std::uint16_t port() const { return port_; }

 private:
  void HandlePollRequest();
  // The work for a datagram of this source and code: false when the same
  // work waits already. workStarted() when it starts.
  bool beginWork(std::uint32_t source, std::uint16_t code);
  void workStarted(std::uint32_t source, std::uint16_t code);
  class DatagramTask;

  ServerContext& context_;
  std::mutex waitingMutex_;
  std::set<std::pair<std::uint32_t, std::uint16_t>> waiting_;  // work queued, not started
  WorkerPool& pool_;
  platform::Socket socket_;
  platform::WakeSignal wake_;
  std::thread listenerThread_;
  std::uint16_t port_ = 0;
  bool dropLogged_ = false;  // used by the listener thread only
};

}  // namespace quorix::server
