// A one-connection server on 127.0.0.1 for the request tests: accepts one
// connection, reads the request with the test's reader, sends the scripted
// reply bytes and closes. With holdOpen it sends the reply and then waits,
// without closing, until the client goes (or the wait runs out). Without a
// connection in time it gives up. After holdReply() the reply waits, once the
// request is read, until the test calls releaseReply(), so the test can look
// at a request that is certainly still running.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/network/socket.h"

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
  // Keeps the reply back until releaseReply(); call it before the client
  // connects. The destructor releases a reply still held.
  void holdReply();
  void releaseReply();
  // True as soon as the whole request was read (false if it was not by the
  // time-out).
  bool waitForRequest(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits for the connection to end; then whether the request arrived whole
  // and its bytes.
  bool arrived();
  const Bytes& received();

 private:
  void serve();
  bool waitForRelease();

  RequestReader reader_;
  Bytes reply_;
  bool holdOpen_;
  platform::Socket listener_;
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool requestRead_ = false;
  bool arrived_ = false;
  Bytes received_;
  std::thread thread_;
};

}  // namespace quorix::client::testing
