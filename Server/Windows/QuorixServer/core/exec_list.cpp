#include "Server/Windows/QuorixServer/core/exec_list.h"

#include <mutex>
#include <system_error>

#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/relay/note_delivery.h"

namespace quorix::server {

std::size_t ExecListUpdation(ServerContext& context) {
  std::lock_guard<std::recursive_mutex> lock(context.locks.execList);
  std::size_t sent = 0;
  for (auto order = context.execOrders.begin(); order != context.execOrders.end();) {
    if (SendMessageToClient(context, order->pcName, order->order) == 0) {
      order = context.execOrders.erase(order);
      ++sent;
    } else {
      ++order;
    }
  }
  return sent;
}

}  // namespace quorix::server

namespace quorix::server {

bool ExecWalker::start(ServerContext& context) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (thread_.joinable()) thread_.join();
  try {
    thread_ = std::thread([&context] { (void)ExecListUpdation(context); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void ExecWalker::join() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (thread_.joinable()) thread_.join();
}

}  // namespace quorix::server
