// The only blocking send and receive loops on stream sockets. Each has a
// deadline, retries EINTR and sends with MSG_NOSIGNAL, so a vanished peer is
// an error value, never a signal.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/network/socket.h"
#include "Platform/network/transfer_progress.h"
#include "Platform/network/wake_signal.h"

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

// As connectTcp, with the receive buffer limited (limitReceiveBuffer) before
// the handshake, so the window the peer is offered is small from the start:
// a peer that reads little, or nothing, holds its sender back at once.
NetStatus connectTcpReceivingLittle(Ipv4Endpoint to, int receiveBuffer, std::chrono::milliseconds timeout,
                                    Socket& out);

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

// What a send that is judged by its progress is told, and what it tells.
struct SendWatch {
  // The longest time without a byte moving (taken into this machine's send
  // queue, or acknowledged by the peer out of it) before the send is given
  // up; the whole send has no limit of its own.
  std::chrono::milliseconds silence{30'000};
  // Raised, the send stops at once. Null: nothing stops it.
  const WakeSignal* cancel = nullptr;
  // When given, the bytes the peer has acknowledged so far; any thread may
  // read it meanwhile.
  std::atomic<std::uint64_t>* acknowledged = nullptr;
};

// Sends all count bytes and waits until the peer has acknowledged every one
// of them, for as long as bytes keep moving: TimedOut once watch.silence
// passes without progress, SystemError ECANCELED when the cancel signal is
// raised. On failure part of the data may already have gone; the
// connection is then unusable.
NetStatus sendAllAcknowledged(const Socket& socket, const void* data, std::size_t count, const SendWatch& watch);

// How a peer ended a connection on which this side has sent all it had.
enum class PeerEnd {
  ClosedInOrder,  // it acknowledged every byte and then ended its side in order
  StillOpen,      // it acknowledged every byte and kept its side open for the close wait
  ClosedEarly,    // it ended its side before it had every byte
  Reset,          // the connection was reset, or failed: what it got may not count
  NotTaken,       // it acknowledged nothing more for the silence while bytes were missing
  Cancelled,      // the cancel signal was raised
};

const char* describe(PeerEnd end);

// What a wait for the peer's end is told.
struct PeerEndWatch {
  // While bytes are still unacknowledged: the longest time in which the
  // peer acknowledges none of them.
  std::chrono::milliseconds silence{30'000};
  // Once the peer has every byte: how long it may keep its side open.
  std::chrono::milliseconds closeWait{30'000};
  // Raised, the wait ends at once. Null: nothing ends it early.
  const WakeSignal* cancel = nullptr;
};

// After the last byte of a stream: ends this side's sending (the peer reads
// the end of the stream) and waits for the peer to end its side, as long as
// it keeps acknowledging what it has not acknowledged yet and then for the
// close wait. Whatever the peer sends meanwhile is read and dropped. error
// (when given) gets the system's error number of a Reset or NotTaken. The
// connection is left to its owner to close either way.
PeerEnd awaitPeerEnd(const Socket& socket, const PeerEndWatch& watch, int* error = nullptr);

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

// Copies up to count bytes that have already arrived into data, without
// taking them from the connection and without waiting: Ok with got the
// number copied (0 when none came yet); PeerClosed when the peer ended its
// side before sending any; another code for an error. Bytes followed by
// the end of the stream are reported as bytes: a caller that sees the
// connection readable without more bytes than before knows it ended.
NetStatus peekArrived(const Socket& socket, void* data, std::size_t count, std::size_t& got);

// As receiveExact and receiveAppending, waiting as the transfer's progress
// allows (transfer_progress.h) instead of to a fixed time-out; TimedOut when
// the peer fell silent or too slow. The progress counts the bytes and waits.
NetStatus receiveExact(const Socket& socket, void* data, std::size_t count, TransferProgress& progress,
                       std::size_t* received = nullptr);
NetStatus receiveAppending(const Socket& socket, std::size_t count, TransferProgress& progress,
                           std::vector<std::uint8_t>& out);

}  // namespace quorix::platform
