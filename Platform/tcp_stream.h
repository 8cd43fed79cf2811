// The only blocking send and receive loops on stream sockets. Each has a
// deadline, retries EINTR and sends with MSG_NOSIGNAL, so a vanished peer is
// an error value, never a signal.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/socket.h"
#include "Platform/transfer_progress.h"
#include "Platform/wake_signal.h"

namespace quorix::platform {

// How long any receive on a connection may wait unless told otherwise.
inline constexpr std::chrono::milliseconds kDefaultReceiveTimeout{30'000};

// Connects to to within the time-out. Refuses 0.0.0.0 (no server known is a
// failed connect, not a connection to this machine). failedStep, when given,
// says whether a failure came from making the socket or from connecting it,
// so callers can report the two apart. A wait for the peer ends early once
// wake (when given) is raised: SystemError with ECANCELED, and no
// connection.
enum class ConnectStep { Socket, Connect };
NetStatus connectTcp(Ipv4Endpoint to, std::chrono::milliseconds timeout, Socket& out,
                     ConnectStep* failedStep = nullptr, const WakeSignal* wake = nullptr);
// As connectTcp, from one of this machine's addresses (kAnyAddress: the
// system's choice), on a port the system picks.
NetStatus connectTcpFrom(std::uint32_t localAddress, Ipv4Endpoint to, std::chrono::milliseconds timeout, Socket& out,
                         ConnectStep* failedStep = nullptr, const WakeSignal* wake = nullptr);

// Sends all count bytes before the time-out. On failure part of the data may
// already have gone; the connection is then unusable.
NetStatus sendAll(const Socket& socket, const void* data, std::size_t count,
                  std::chrono::milliseconds timeout = kDefaultReceiveTimeout);
// As sendAll, waiting for the peer to take the bytes as the transfer's
// progress allows (transfer_progress.h) instead of to a fixed time-out: a
// peer that takes nothing for the silence, or too little over the waits,
// ends it with TimedOut. The progress counts the bytes sent and the waits,
// so one progress may follow several sends of one transfer. A wait ends
// early once wake (when given) is raised: SystemError with ECANCELED.
NetStatus sendAll(const Socket& socket, const void* data, std::size_t count, TransferProgress& progress,
                  const WakeSignal* wake = nullptr);

// Receives exactly count bytes before the time-out. PeerClosed when the
// stream ended first, TimedOut when the time ran out; *received (when given)
// says how many bytes did arrive either way.
NetStatus receiveExact(const Socket& socket, void* data, std::size_t count,
                       std::chrono::milliseconds timeout = kDefaultReceiveTimeout,
                       std::size_t* received = nullptr);

// The most receiveAppending takes from the socket in one call.
inline constexpr std::size_t kReceivePiece = 64 * 1024;

// Receives exactly count bytes before the time-out and appends them to out,
// which grows only by the bytes that did arrive: nothing is set aside for
// bytes still announced, so a peer that announces much and sends little
// (or nothing) costs no more than it sent. On failure out holds what did
// arrive (its earlier content untouched), and the status says why as
// receiveExact's does.
NetStatus receiveAppending(const Socket& socket, std::size_t count, std::chrono::milliseconds timeout,
                           std::vector<std::uint8_t>& out);

// As receiveExact and receiveAppending, waiting as the transfer's progress
// allows (transfer_progress.h) instead of to a fixed time-out; TimedOut when
// the peer fell silent or too slow. The progress counts the bytes and waits.
NetStatus receiveExact(const Socket& socket, void* data, std::size_t count, TransferProgress& progress,
                       std::size_t* received = nullptr);
NetStatus receiveAppending(const Socket& socket, std::size_t count, TransferProgress& progress,
                           std::vector<std::uint8_t>& out);

}  // namespace quorix::platform
