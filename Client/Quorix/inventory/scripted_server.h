// A one-connection server on 127.0.0.1 for the request tests: accepts one
// connection, reads the request with the test's reader, sends the scripted
// reply bytes and closes. With holdOpen it sends the reply and then waits,
// without closing, until the client goes (or the wait runs out). Without a
// connection in time it gives up.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "Platform/socket.h"

namespace quorix::client::testing {

using Bytes = std::vector<std::uint8_t>;

// Reads one request from the connection into received; false when it did
// not arrive whole (nothing is sent back then).
using RequestReader = std::function<bool(const platform::Socket& connection, Bytes& received)>;

// Reads exactly count bytes.
RequestReader readExactly(std::size_t count);

class ScriptedServer {
 public:
  ScriptedServer(RequestReader reader, Bytes reply, bool holdOpen = false);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::uint16_t port() const { return port_; }
  // Waits for the connection to end; then whether the request arrived whole
  // and its bytes.
  bool arrived();
  const Bytes& received();

 private:
  void serve();

  RequestReader reader_;
  Bytes reply_;
  bool holdOpen_;
  platform::Socket listener_;
  std::uint16_t port_ = 0;
  bool arrived_ = false;
  Bytes received_;
  std::thread thread_;
};

}  // namespace quorix::client::testing
