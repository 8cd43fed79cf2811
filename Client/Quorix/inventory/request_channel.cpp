#include "Client/Quorix/inventory/request_channel.h"

#include <array>
#include <utility>

#include "Common/byte_codec.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::client {
namespace {

// The errno of a failed step, or the kind of failure when no call failed
// (a time-out or a closed peer has no errno of its own).
int statusError(const platform::NetStatus& status) {
  return status.error != 0 ? status.error : static_cast<int>(status.code);
}

}  // namespace

const char* channelFailureText(ChannelFailure failure) {
  switch (failure) {
    case ChannelFailure::None: return "";
    case ChannelFailure::Socket: return kSocketInitFailedText;
    case ChannelFailure::Connect: return kConnectFailedText;
    case ChannelFailure::Send:
    case ChannelFailure::Receive: return kServerNotRespondingText;
  }
  return kServerNotRespondingText;
}

bool RequestChannel::fail(ChannelFailure failure, int error) {
  if (failure_ == ChannelFailure::None) {
    failure_ = failure;
    error_ = error;
  }
  socket_.close();
  return false;
}

bool RequestChannel::open(const ServerTarget& target) {
  timeout_ = target.timeout;
  platform::ConnectStep step = platform::ConnectStep::Connect;
  const platform::NetStatus status = platform::connectTcp({target.address, target.port}, timeout_, socket_, &step);
  if (status.ok()) return true;
  return fail(step == platform::ConnectStep::Socket ? ChannelFailure::Socket : ChannelFailure::Connect,
              statusError(status));
}

void RequestChannel::adopt(platform::Socket socket, std::chrono::milliseconds timeout) {
  socket_ = std::move(socket);
  timeout_ = timeout;
  failure_ = ChannelFailure::None;
  error_ = 0;
}

bool RequestChannel::send(const void* data, std::size_t count) {
  if (!socket_.valid()) return fail(ChannelFailure::Send, 0);
  const platform::NetStatus status = platform::sendAll(socket_, data, count, timeout_);
  return status.ok() || fail(ChannelFailure::Send, statusError(status));
}

bool RequestChannel::sendU16(std::uint16_t value) {
  std::uint8_t bytes[2];
  storeU16(bytes, value);
  return send(bytes, sizeof bytes);
}

bool RequestChannel::receive(void* data, std::size_t count) {
  if (!socket_.valid()) return fail(ChannelFailure::Receive, 0);
  if (count == 0) return true;
  const platform::NetStatus status = platform::receiveExact(socket_, data, count, timeout_);
  return status.ok() || fail(ChannelFailure::Receive, statusError(status));
}

bool RequestChannel::receiveU16(std::uint16_t& value) {
  std::uint8_t bytes[2];
  if (!receive(bytes, sizeof bytes)) return false;
  value = loadU16(bytes);
  return true;
}

bool RequestChannel::receiveU32(std::uint32_t& value) {
  std::uint8_t bytes[4];
  if (!receive(bytes, sizeof bytes)) return false;
  value = loadU32(bytes);
  return true;
}

bool RequestChannel::skip(std::size_t count) {
  std::array<std::uint8_t, 4096> scratch;
  while (count > 0) {
    const std::size_t piece = std::min(count, scratch.size());
    if (!receive(scratch.data(), piece)) return false;
    count -= piece;
  }
  return true;
}

void RequestChannel::close() {
  if (socket_.valid()) socket_.shutdownAndClose();
}

}  // namespace quorix::client
