// The TCP request server: one listener, one accept thread, and the worker
// pool that serves each accepted connection as one request.
//
// States: closed -> listening (open) -> accepting (start) -> stopped (stop).
// Errors of a single incoming connection and passing shortages of
// descriptors or memory are logged and skipped; only a broken listener ends
// the server. stop() wakes the accept thread, shuts down the connections
// still being served so their receives end at once, and joins every thread.
#pragma once

#include <mutex>
#include <set>
#include <thread>

#include "Platform/socket.h"
#include "Platform/wake_signal.h"
#include "Server/Windows/QuorixServer/worker_pool.h"

namespace quorix::server {

class TcpRequestServer {
 public:
  explicit TcpRequestServer(WorkerPool& pool) : pool_(pool) {}
  ~TcpRequestServer() { stop(); }
  TcpRequestServer(const TcpRequestServer&) = delete;
  TcpRequestServer& operator=(const TcpRequestServer&) = delete;

  // Socket, bind and listen on the server's endpoint; listen is tried 20
  // times, a second apart. Every failure ends the server.
  void open();
  // Starts the accept thread (HandleRequest).
  void start();
  void stop();

  std::uint16_t port() const { return port_; }

  // Keeps track of the connections being served (for stop()).
  void registerConnection(int fd);
  void unregisterConnection(int fd);

 private:
  void HandleRequest();
  void acceptWaiting();

  WorkerPool& pool_;
  platform::Socket listener_;
  platform::WakeSignal wake_;
  std::thread acceptThread_;
  std::uint16_t port_ = 0;
  std::mutex connectionsMutex_;
  std::set<int> connections_;
  bool stopped_ = false;
};

}  // namespace quorix::server
