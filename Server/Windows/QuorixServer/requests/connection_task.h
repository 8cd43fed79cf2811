// One accepted connection as a task of the request workers: destroying it,
// run or not, shuts the connection down, closes it and gives back what it
// held (its place among the server's connections, its address's count,
// its arrival budget). Running it serves the request (PerformActionOnRequest).
#pragma once

#include <cstdint>
#include <string>

#include "Platform/network/socket.h"
#include "Platform/network/transfer_progress.h"
#include "Server/Windows/QuorixServer/requests/tcp_request.h"
#include "Server/Windows/QuorixServer/requests/tcp_request_server.h"
#include "Server/Windows/QuorixServer/requests/worker_pool.h"

namespace quorix::server {

class ConnectionTask final : public PoolTask, private platform::PeerWaitObserver {
 public:
  // The connection must have been admitted for its address (its count
  // taken); the task gives the count back.
  ConnectionTask(TcpRequestServer& server, platform::Socket socket, std::uint32_t peer);
  ~ConnectionTask() override;
  ConnectionTask(const ConnectionTask&) = delete;
  ConnectionTask& operator=(const ConnectionTask&) = delete;

  void run() override;
  void failed(const char* what) noexcept override;

  TcpRequest& request() { return request_; }
  const std::string& peerText() const { return request_.peerText; }

 private:
  void waitBegins() override;
  void waitEnds() override;

  TcpRequestServer& server_;
  TcpRequest request_;
  ArrivingConnection arriving_;
};

}  // namespace quorix::server
