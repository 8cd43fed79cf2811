#include "Client/Quorix/inventory/scripted_server.h"

#include <poll.h>

#include <chrono>

#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::client::testing {
namespace {

constexpr int kAcceptWaitMs = 10'000;
constexpr std::chrono::milliseconds kScriptedReadTimeout{10'000};

}  // namespace

RequestReader readExactly(std::size_t count) {
  return [count](const platform::Socket& connection, Bytes& received) {
    received.resize(count);
    return count == 0 || platform::receiveExact(connection, received.data(), count, kScriptedReadTimeout).ok();
  };
}

ScriptedServer::ScriptedServer(RequestReader reader, Bytes reply, bool holdOpen)
    : reader_(std::move(reader)), reply_(std::move(reply)), holdOpen_(holdOpen) {
  if (!platform::openListener({platform::kLoopbackAddress, 0}, 4, listener_).ok()) return;
  platform::Ipv4Endpoint local;
  if (platform::localEndpoint(listener_, local).ok()) port_ = local.port;
  thread_ = std::thread([this] { serve(); });
}

ScriptedServer::~ScriptedServer() {
  releaseReply();
  if (thread_.joinable()) thread_.join();
}

void ScriptedServer::holdReply() {
  std::lock_guard lock(mutex_);
  held_ = true;
}

void ScriptedServer::releaseReply() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  changed_.notify_all();
}

bool ScriptedServer::waitForRequest(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return requestRead_; });
}

// False when the test did not release the reply in time.
bool ScriptedServer::waitForRelease() {
  std::unique_lock lock(mutex_);
  requestRead_ = true;
  changed_.notify_all();
  return changed_.wait_for(lock, kScriptedReadTimeout, [this] { return !held_; });
}

bool ScriptedServer::arrived() {
  if (thread_.joinable()) thread_.join();
  return arrived_;
}

const Bytes& ScriptedServer::received() {
  if (thread_.joinable()) thread_.join();
  return received_;
}

void ScriptedServer::serve() {
  pollfd waiting{listener_.fd(), POLLIN, 0};
  if (::poll(&waiting, 1, kAcceptWaitMs) != 1) return;
  platform::Socket connection;
  platform::Ipv4Endpoint peer;
  int error = 0;
  if (platform::acceptConnection(listener_, connection, peer, error) != platform::AcceptCode::Accepted) return;
  if (!reader_(connection, received_)) return;
  arrived_ = true;
  if (!waitForRelease()) return;
  if (!reply_.empty()) (void)platform::sendAll(connection, reply_.data(), reply_.size(), kScriptedReadTimeout);
  if (holdOpen_) {
    // Until the client closes its end (or the wait runs out).
    std::uint8_t byte = 0;
    (void)platform::receiveExact(connection, &byte, 1, kScriptedReadTimeout);
  }
}

}  // namespace quorix::client::testing
