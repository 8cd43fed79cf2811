#include "Client/Quorix/inventory/scripted_query_server.h"

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"

namespace quorix::client::testing {
namespace {

// QUERY_REQUEST: the code, a u32 length and that many bytes.
bool readQueryRequest(const platform::Socket& connection, Bytes& received) {
  if (!readExactly(6)(connection, received)) return false;
  Bytes buffer;
  if (!readExactly(loadU32(received.data() + 2))(connection, buffer)) return false;
  received.insert(received.end(), buffer.begin(), buffer.end());
  return true;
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
