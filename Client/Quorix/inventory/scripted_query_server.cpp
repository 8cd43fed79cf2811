#include "Client/Quorix/inventory/scripted_query_server.h"

#include <poll.h>

#include <chrono>
#include <string>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/tcp_listener.h"
#include "Platform/tcp_stream.h"

namespace quorix::client::testing {
namespace {

constexpr int kAcceptWaitMs = 10'000;
constexpr std::chrono::milliseconds kReadTimeout{10'000};

}  // namespace

ScriptedQueryServer::ScriptedQueryServer(std::vector<std::uint8_t> reply, bool holdOpen)
    : reply_(std::move(reply)), holdOpen_(holdOpen) {
  if (!platform::openListener({platform::kLoopbackAddress, 0}, 4, listener_).ok()) return;
  platform::Ipv4Endpoint local;
  if (platform::localEndpoint(listener_, local).ok()) port_ = local.port;
  thread_ = std::thread([this] { serve(); });
}

ScriptedQueryServer::~ScriptedQueryServer() {
  if (thread_.joinable()) thread_.join();
}

const ReceivedRequest& ScriptedQueryServer::request() {
  if (thread_.joinable()) thread_.join();
  return request_;
}

void ScriptedQueryServer::serve() {
  pollfd waiting{listener_.fd(), POLLIN, 0};
  if (::poll(&waiting, 1, kAcceptWaitMs) != 1) return;
  platform::Socket connection;
  platform::Ipv4Endpoint peer;
  int error = 0;
  if (platform::acceptConnection(listener_, connection, peer, error) != platform::AcceptCode::Accepted) return;
  std::uint8_t header[6];
  if (!platform::receiveExact(connection, header, sizeof header, kReadTimeout).ok()) return;
  request_.code = loadU16(header);
  request_.buffer.resize(loadU32(header + 2));
  if (!request_.buffer.empty() &&
      !platform::receiveExact(connection, request_.buffer.data(), request_.buffer.size(), kReadTimeout).ok()) {
    return;
  }
  request_.arrived = true;
  if (!reply_.empty()) (void)platform::sendAll(connection, reply_.data(), reply_.size(), kReadTimeout);
  if (holdOpen_) {
    // Until the client closes its end (or the wait runs out).
    std::uint8_t byte = 0;
    (void)platform::receiveExact(connection, &byte, 1, kReadTimeout);
  }
}

std::vector<std::uint8_t> QueryResultReply(const std::string& text) {
  ByteWriter writer;
  writer.writeU16(QUERY_RESULT);
  if (!writer.writeString16(text)) return {};
  return writer.take();
}

std::vector<std::uint8_t> CodeReply(std::uint16_t code) {
  ByteWriter writer;
  writer.writeU16(code);
  return writer.take();
}

}  // namespace quorix::client::testing
