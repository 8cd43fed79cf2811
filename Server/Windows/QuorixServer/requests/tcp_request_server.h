// The TCP request server: one listener whose connections are accepted by
// the worker pool's threads themselves, a few waiting on it at a time. The
// thread that accepts a connection serves it as one request
// (PerformActionOnRequest), after making sure another thread goes on
// accepting, so a slow request never holds up the next connection and a
// quick one starts without a hand-off between threads. While every worker
// is busy and none waits on the listener, the status desk (status_desk.h)
// accepts instead: it answers the requests that need no wait at once and
// queues the others for the next free worker.
//
// No address is served more than a set number of connections at once
// (MaxConnectionsPerAddress of the settings): a connection from an address
// that already has that many being served is closed as soon as it is
// accepted, and the first such refusal is logged; the next one is logged
// again only after every connection of that address has ended. This machine's
// own addresses (loopback, its interfaces) are not limited: the server posts
// its receipts and alerts to itself.
//
// Connections whose request is still arriving (their thread waits for the
// peer's bytes) are bounded over all addresses, below the pool's thread
// limit: when a connection starts to wait and the bound is reached, one of
// them is shut down to make room, and error.log says so. Which one is
// decided by address first, then by silence (arriving_choice.h): an address
// holding more than its share of the arriving connections loses one of its
// own, the one that has gone longest without a byte. Stalled connections,
// from however many addresses, can therefore never take every thread, a
// newcomer that sends its request always gets in, and a slow honest upload
// is not closed to make room for a crowd.
//
// The memory that requests still arriving hold is bounded over all
// connections too (arrival_budget.h): a request whose buffers would take it
// past the bound is closed.
//
// Memory that served requests freed goes back to the system now and then
// as connections end, so that a burst leaves no lasting mark.
//
// States: closed -> listening (open) -> accepting (start) -> stopped (stop).
// Errors of a single incoming connection and passing shortages of
// descriptors or memory are logged and skipped; only a broken listener ends
// the server. stop() shuts the listener down, which wakes every accepting
// thread, ends the desk, shuts down the connections still being served so
// their receives end at once, and returns once every one of them has been
// closed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <string>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "Platform/network/socket.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/requests/arrival_budget.h"
#include "Server/Windows/QuorixServer/requests/status_desk.h"
#include "Server/Windows/QuorixServer/requests/worker_pool.h"

namespace quorix::server {

struct ServerContext;
struct TcpRequest;
class ConnectionTask;

// A connection while its thread waits for the peer's bytes.
struct ArrivingConnection {
  static constexpr std::size_t kNotArriving = SIZE_MAX;
  TcpRequest* request = nullptr;
  std::size_t slot = kNotArriving;  // its place among the arriving ones
};

class TcpRequestServer : private TaskSource {
 public:
  // Serves the context's endpoint; the context must outlive the server.
  TcpRequestServer(ServerContext& context, WorkerPool& pool);
  ~TcpRequestServer() override { stop(); }
  TcpRequestServer(const TcpRequestServer&) = delete;
  TcpRequestServer& operator=(const TcpRequestServer&) = delete;

  // Socket, bind and listen on the server's endpoint; listen is tried 20
  // times, a second apart. Every failure ends the server.
  void open();
  // The pool's threads start accepting (HandleRequest). A pool that cannot
  // start a thread for it ends the server.
  void start();
  // Stops accepting and closes the listener, shuts down the connections
  // being served and returns once all of them are closed. Safe to repeat.
  void stop();

  std::uint16_t port() const { return port_; }
  ServerContext& context() const { return context_; }

  // The connections of this peer address being served now.
  std::size_t connectionsFrom(std::uint32_t address) const;

  // Whether this machine's own addresses are limited like any other; off
  // unless a test on loopback turns it on. Set before start().
  void limitOwnAddresses(bool on) { limitOwnAddresses_ = on; }

  // The most connections still arriving at once; by default half the
  // pool's thread limit. Set before start().
  void limitArriving(std::size_t count) { arrivingLimit_ = count == 0 ? 1 : count; }
  std::size_t arrivingLimit() const { return arrivingLimit_; }
  // The connections waiting for their peer's bytes now, and how many were
  // shut down to make room since the start.
  std::size_t arrivingCount() const;
  std::uint64_t arrivingEvictions() const;
  // Called by a connection's thread around each wait for its peer's bytes.
  void beginArriving(ArrivingConnection& connection);
  void endArriving(ArrivingConnection& connection);

  // Where the memory of arriving requests is counted.
  ArrivalBudget& arrivalBudget() { return arrivalBudget_; }
  // The requests the status desk served itself, and those it queued.
  const StatusDesk& desk() const { return desk_; }

  // For the status desk: the listener, and one connection taken from it
  // without waiting, counted for its address (Refused: over its address's
  // share, closed already).
  int listenerFd() const { return listener_.fd(); }
  enum class DeskAccept { Taken, Refused, NoneWaiting, Failed };
  DeskAccept acceptForDesk(std::unique_ptr<ConnectionTask>& task);

  // The connections being served, so that stop() can end them. begin is
  // called as a connection is accepted; end shuts the connection down and
  // closes it.
  void beginConnection(int fd);
  void endConnection(TcpRequest& request);

 private:
  // HandleRequest, one turn: waits for the next connection and makes it a
  // task for the accepting thread.
  Next next(std::unique_ptr<PoolTask>& task) override;
  void close() override;
  void reject(std::unique_ptr<PoolTask> task) override;

  // Counts the connection against its address; false (and the first
  // refusal of a run logged) when the address already has its share.
  bool admit(std::uint32_t peer);
  std::size_t connectionsPerAddress();
  bool isOwnAddress(std::uint32_t address) const;
  // Hands freed memory back to the system, at most every few seconds.
  void returnFreedMemory();
  // Under arrivingMutex_: takes the connection at slot out of the arriving
  // ones (the last takes its slot).
  void removeArrivingLocked(std::size_t slot);

  ServerContext& context_;
  WorkerPool& pool_;
  platform::Socket listener_;  // blocking once listening
  platform::WakeSignal wake_;  // raised with closing_, ends a pause after a shortage
  std::atomic<bool> closing_{false};
  std::uint16_t port_ = 0;
  mutable std::mutex connectionsMutex_;
  std::condition_variable allEnded_;
  std::set<int> connections_;     // descriptors of the connections being served
  std::size_t liveRequests_ = 0;  // accepted and not yet closed
  bool stopped_ = false;
  // Per peer address: the connections being served, and the addresses
  // whose refusal has been logged since they last had none.
  std::map<std::uint32_t, std::size_t> perAddress_;
  std::set<std::uint32_t> refusalLogged_;
  std::uint64_t limitGeneration_ = 0;  // the settings the cached limit came from
  std::size_t limit_ = 0;
  std::vector<std::uint32_t> ownAddresses_;  // this machine's interfaces, found by open()
  bool limitOwnAddresses_ = false;
  std::atomic<std::int64_t> lastMemoryReturn_{0};  // steady clock, milliseconds
  mutable std::mutex arrivingMutex_;
  std::vector<ArrivingConnection*> arriving_;
  std::size_t arrivingLimit_;
  std::uint64_t evictions_ = 0;
  ArrivalBudget arrivalBudget_;
  StatusDesk desk_;  // last: ended before the rest goes
};

}  // namespace quorix::server
