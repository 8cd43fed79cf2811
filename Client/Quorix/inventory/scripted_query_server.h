// A one-connection server on 127.0.0.1 for the engine's tests: accepts one
// connection, reads a QUERY_REQUEST (code, u32 length, buffer), sends the
// scripted reply bytes and closes. With holdOpen it sends the reply and
// then waits, without closing, until the client goes.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "Platform/socket.h"

namespace quorix::client::testing {

struct ReceivedRequest {
  bool arrived = false;
  std::uint16_t code = 0;
  std::vector<std::uint8_t> buffer;
};

class ScriptedQueryServer {
 public:
  ScriptedQueryServer(std::vector<std::uint8_t> reply, bool holdOpen = false);
  ~ScriptedQueryServer();
  ScriptedQueryServer(const ScriptedQueryServer&) = delete;
  ScriptedQueryServer& operator=(const ScriptedQueryServer&) = delete;

  std::uint16_t port() const { return port_; }
  // Waits for the connection to end; then the request it read.
  const ReceivedRequest& request();

 private:
  void serve();

  std::vector<std::uint8_t> reply_;
  bool holdOpen_;
  platform::Socket listener_;
  std::uint16_t port_ = 0;
  ReceivedRequest request_;
  std::thread thread_;
};

// Reply bytes: a u16 code, and for QUERY_RESULT the u16 length and the text.
std::vector<std::uint8_t> QueryResultReply(const std::string& text);
std::vector<std::uint8_t> CodeReply(std::uint16_t code);

}  // namespace quorix::client::testing
