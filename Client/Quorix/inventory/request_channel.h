// One request connection of the client's administrator views: a TCP
// connection to the server's request port that carries one request and its
// reply and is then shut down and closed.
//
// Every step has the target's deadline, so a silent server fails the request
// instead of holding its thread. The first failing step is remembered with
// the system's error number; after a failure the channel is unusable and
// every later step fails at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "Client/Quorix/inventory/server_target.h"
#include "Platform/desktop/message_box.h"
#include "Platform/network/socket.h"

namespace quorix::client {

// The failure texts that the client's requests share.
inline constexpr const char* kSocketInitFailedText = "Socket Error. Unable to initialize.";
inline constexpr const char* kConnectFailedText = "Socket Error. Unable to Connect.";
inline constexpr const char* kServerNotRespondingText = "Quorix server is not responding.";
inline constexpr const char* kSendingDataFailedText = "Error in sending data";
inline constexpr const char* kCloseSocketFailedText = "Error in close socket.";

// A message box that a request asks the window it reports to to show.
struct RequestMessage {
  std::string text;  // empty: no box
  platform::MessageBoxIcon icon = platform::MessageBoxIcon::Information;

  bool any() const { return !text.empty(); }
};

enum class ChannelFailure {
  None,
  Socket,   // no socket could be made
  Connect,  // no server known, refused, or no answer in time
  Send,     // part of the request may have gone
  Receive,  // the reply was cut short, failed or did not come in time
};

// "Socket Error. Unable to initialize." for Socket, "Socket Error. Unable to
// Connect." for Connect, "Quorix server is not responding." for Send and
// Receive; "" for None.
const char* channelFailureText(ChannelFailure failure);

class RequestChannel {
 public:
  // Connects; false (and failure() Socket or Connect) when it cannot.
  bool open(const ServerTarget& target);
  // Carries the exchange over a socket that is already connected instead,
  // with this deadline for each step (how the reply readers are fed bytes
  // without a server).
  void adopt(platform::Socket socket, std::chrono::milliseconds timeout);
  bool send(const void* data, std::size_t count);
  bool send(std::span<const std::uint8_t> bytes) { return send(bytes.data(), bytes.size()); }
  bool sendU16(std::uint16_t value);
  // Receives exactly count bytes.
  bool receive(void* data, std::size_t count);
  bool receiveU8(std::uint8_t& value) { return receive(&value, 1); }
  bool receiveU16(std::uint16_t& value);
  bool receiveU32(std::uint32_t& value);
  // Receives count bytes and drops them, a piece at a time.
  bool skip(std::size_t count);
  // Shuts both directions down and closes; nothing to report.
  void close();

  ChannelFailure failure() const { return failure_; }
  int errorNumber() const { return error_; }

 private:
  bool fail(ChannelFailure failure, int error);

  platform::Socket socket_;
  std::chrono::milliseconds timeout_{30'000};
  ChannelFailure failure_ = ChannelFailure::None;
  int error_ = 0;
};

}  // namespace quorix::client
