#include "Server/Windows/QuorixServer/requests/connection_task.h"

#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/requests/request_dispatch.h"

namespace quorix::server {

ConnectionTask::ConnectionTask(TcpRequestServer& server, platform::Socket socket, std::uint32_t peer)
    : server_(server),
      request_(std::move(socket), peer, server.context().endpoints.receiveTimeout, &server.arrivalBudget()) {
  server_.beginConnection(request_.socket.fd());
  arriving_.request = &request_;
  request_.progress.observeWaits(this);
}

ConnectionTask::~ConnectionTask() { server_.endConnection(request_); }

void ConnectionTask::run() { PerformActionOnRequest(server_.context(), request_); }

void ConnectionTask::failed(const char* what) noexcept {
  try {
    ReportFailedRequest(server_.context(), request_, what);
  } catch (...) {
    // Not even the report could be made (memory): the connection still closes.
  }
}

void ConnectionTask::waitBegins() { server_.beginArriving(arriving_); }
void ConnectionTask::waitEnds() { server_.endArriving(arriving_); }

}  // namespace quorix::server
