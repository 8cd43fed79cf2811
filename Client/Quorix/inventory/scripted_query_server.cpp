#include "Client/Quorix/inventory/scripted_query_server.h"

#include <chrono>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/tcp_stream.h"

namespace quorix::client::testing {
namespace {

constexpr std::chrono::milliseconds kQueryReadTimeout{10'000};

// QUERY_REQUEST: the code, a u32 length and that many bytes.
bool readQueryRequest(const platform::Socket& connection, Bytes& received) {
  received.resize(6);
  if (!platform::receiveExact(connection, received.data(), 6, kQueryReadTimeout).ok()) return false;
  const std::uint32_t length = loadU32(received.data() + 2);
  received.resize(6 + length);
  return length == 0 || platform::receiveExact(connection, received.data() + 6, length, kQueryReadTimeout).ok();
}

}  // namespace

ScriptedQueryServer::ScriptedQueryServer(std::vector<std::uint8_t> reply, bool holdOpen)
    : server_(readQueryRequest, std::move(reply), holdOpen) {}

const ReceivedRequest& ScriptedQueryServer::request() {
  request_.arrived = server_.arrived();
  const Bytes& bytes = server_.received();
  if (bytes.size() >= 6) {
    request_.code = loadU16(bytes.data());
    request_.buffer.assign(bytes.begin() + 6, bytes.end());
  }
  return request_;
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
