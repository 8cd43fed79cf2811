// A one-connection server on 127.0.0.1 for the engine's tests: accepts one
// connection, reads a QUERY_REQUEST (code, u32 length, buffer), sends the
// scripted reply bytes and closes. With holdOpen it sends the reply and
// then waits, without closing, until the client goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Client/Quorix/inventory/scripted_server.h"

namespace quorix::client::testing {

struct ReceivedRequest {
  bool arrived = false;
  std::uint16_t code = 0;
  std::vector<std::uint8_t> buffer;
};

class ScriptedQueryServer {
 public:
  ScriptedQueryServer(std::vector<std::uint8_t> reply, bool holdOpen = false);

  std::uint16_t port() const { return server_.port(); }
  // Waits for the connection to end; then the request it read.
  const ReceivedRequest& request();

 private:
  ScriptedServer server_;
  ReceivedRequest request_;
};

// Reply bytes: a u16 code, and for QUERY_RESULT the u16 length and the text.
std::vector<std::uint8_t> QueryResultReply(const std::string& text);
std::vector<std::uint8_t> CodeReply(std::uint16_t code);

}  // namespace quorix::client::testing
