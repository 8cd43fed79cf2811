// A note on its way to the server: the whole MESSAGE request (code, frame,
// closing word) as bytes, sent over a connection of its own on a thread of
// its own, so that no window waits for the network while a large note
// crosses a slow link.
//
// The send has no limit on the whole: it goes on for as long as its bytes
// keep moving, and is given up after `silence` without progress (no byte
// taken by this PC's send queue or acknowledged by the server). It ends
// once the server has acknowledged every byte, so a note reported sent is
// whole at the server. Raising `cancel` ends it at once, except while it
// connects (bounded by the connect time-out). A send that does not end
// whole resets its connection: what is left of it never reaches the
// server later, as a note its sender was told did not go.
//
// The job is shared between the post office (window thread) and its
// worker: the worker writes the outcome and the acknowledged count, the
// window thread reads them; nothing else of it changes after the start.
#pragma once

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/network/socket.h"
#include "Platform/network/wake_signal.h"

namespace quorix::client {

struct SendOutcome {
  enum class Step { Sent, NoServer, Connect, Send };
  Step step = Step::Sent;
  platform::NetStatus status;  // why, when step is not Sent
  bool sent() const { return step == Step::Sent; }
  bool cancelled() const { return status.code == platform::NetCode::SystemError && status.error == ECANCELED; }
};

struct NoteSendJob {
  std::vector<std::uint8_t> request;  // the whole MESSAGE request
  platform::Ipv4Endpoint server;      // address 0: no server known
  std::chrono::milliseconds connectTimeout{30'000};
  std::chrono::milliseconds silence{30'000};
  platform::WakeSignal cancel;
  std::atomic<std::uint64_t> acknowledged{0};
};

// Connects, sends the request and waits until the server has acknowledged
// all of it, then closes the connection. Blocks the calling thread for as
// long as the bytes keep moving.
SendOutcome runSendJob(NoteSendJob& job);

// The client log's text for a failed outcome (the socket texts of the
// post office), and the errno logged with it.
const char* sendFailureLogText(const SendOutcome& outcome);
int sendFailureErrno(const SendOutcome& outcome);
// Why the note did not go, as the person who sent it is told, in a few words.
std::string sendFailureReason(const SendOutcome& outcome);

}  // namespace quorix::client
