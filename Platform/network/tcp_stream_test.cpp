#include "Platform/network/tcp_stream.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "Platform/network/tcp_listener.h"
#include "Platform/network/wake_signal.h"

namespace quorix::platform {
namespace {

using namespace std::chrono_literals;

// A connected loopback pair: the client end and the accepted end.
struct Connection {
  Socket listener, client, server;
};

Connection connectLoopback() {
  Connection c;
  EXPECT_TRUE(openListener({kLoopbackAddress, 0}, 5, c.listener).ok());
  Ipv4Endpoint at;
  EXPECT_TRUE(localEndpoint(c.listener, at).ok());
  EXPECT_TRUE(connectTcp(at, 2000ms, c.client).ok());
  EXPECT_EQ(waitReadable(c.listener.fd(), nullptr, 2000ms), WaitOutcome::Readable);
  Ipv4Endpoint peer;
  int error = 0;
  EXPECT_EQ(acceptConnection(c.listener, c.server, peer, error), AcceptCode::Accepted);
  EXPECT_EQ(peer.address, kLoopbackAddress);
  return c;
}

TEST(TcpStream, MovesLargeBlocksWhole) {
  Connection c = connectLoopback();
  std::vector<std::uint8_t> sent(4 << 20);
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> got(sent.size());
  NetStatus received;
  std::thread reader([&] { received = receiveExact(c.server, got.data(), got.size(), 5000ms); });
  EXPECT_TRUE(sendAll(c.client, sent.data(), sent.size(), 5000ms).ok());
  reader.join();
  EXPECT_TRUE(received.ok());
  EXPECT_EQ(got, sent);
}

TEST(TcpStream, ReceiveEndsWithTimedOutWhenThePeerStaysSilent) {
  Connection c = connectLoopback();
  std::uint8_t byte = 1;
  ASSERT_TRUE(sendAll(c.client, &byte, 1).ok());
  std::uint8_t buffer[4];
  std::size_t got = 0;
  const auto start = std::chrono::steady_clock::now();
  const NetStatus status = receiveExact(c.server, buffer, sizeof buffer, 100ms, &got);
  EXPECT_EQ(status.code, NetCode::TimedOut);
  EXPECT_EQ(got, 1u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
}

TEST(TcpStream, ReceiveTellsAClosedPeerAndHowMuchArrived) {
  Connection c = connectLoopback();
  const std::uint8_t bytes[3] = {1, 2, 3};
  ASSERT_TRUE(sendAll(c.client, bytes, sizeof bytes).ok());
  c.client.close();
  std::uint8_t buffer[8];
  std::size_t got = 0;
  EXPECT_EQ(receiveExact(c.server, buffer, sizeof buffer, 2000ms, &got).code, NetCode::PeerClosed);
  EXPECT_EQ(got, 3u);
}

TEST(TcpStream, PeekShowsWhatArrivedLeavesItThereAndNeverWaits) {
  Connection c = connectLoopback();
  std::uint8_t buffer[4] = {};
  std::size_t got = 9;
  EXPECT_TRUE(peekArrived(c.server, buffer, sizeof buffer, got).ok());
  EXPECT_EQ(got, 0u);
  const std::uint8_t bytes[3] = {1, 2, 3};
  ASSERT_TRUE(sendAll(c.client, bytes, sizeof bytes).ok());
  ASSERT_EQ(waitReadable(c.server.fd(), nullptr, 2000ms), WaitOutcome::Readable);
  EXPECT_TRUE(peekArrived(c.server, buffer, 2, got).ok());
  EXPECT_EQ(got, 2u);
  // Still there (one segment on loopback), and the end of the stream shows
  // only once they are taken.
  c.client.close();
  EXPECT_TRUE(peekArrived(c.server, buffer, sizeof buffer, got).ok());
  EXPECT_EQ(got, 3u);
  std::uint8_t taken[3] = {};
  ASSERT_TRUE(receiveExact(c.server, taken, sizeof taken, 2000ms).ok());
  EXPECT_EQ(taken[2], 3);
  EXPECT_EQ(peekArrived(c.server, buffer, sizeof buffer, got).code, NetCode::PeerClosed);
}

// A loopback pair whose client end receives little (connectTcpReceivingLittle).
Connection connectReceivingLittle(int receiveBuffer) {
  Connection c;
  EXPECT_TRUE(openListener({kLoopbackAddress, 0}, 5, c.listener).ok());
  Ipv4Endpoint at;
  EXPECT_TRUE(localEndpoint(c.listener, at).ok());
  EXPECT_TRUE(connectTcpReceivingLittle(at, receiveBuffer, 2000ms, c.client).ok());
  EXPECT_EQ(waitReadable(c.listener.fd(), nullptr, 2000ms), WaitOutcome::Readable);
  Ipv4Endpoint peer;
  int error = 0;
  EXPECT_EQ(acceptConnection(c.listener, c.server, peer, error), AcceptCode::Accepted);
  return c;
}

TEST(TcpStream, AConnectionThatReceivesLittleHoldsBackAPeerItDoesNotRead) {
  Connection c = connectReceivingLittle(1024);
  // Far more than the sender's own buffer takes: it does not all go.
  const std::vector<std::uint8_t> reply(16 << 20, 7);
  EXPECT_EQ(sendAll(c.server, reply.data(), reply.size(), 300ms).code, NetCode::TimedOut);
}

TEST(TcpStream, ReceiveAppendingGrowsOnlyAsBytesArrive) {
  Socket reader, writer;
  ASSERT_TRUE(openConnectedPair(reader, writer).ok());
  const std::vector<std::uint8_t> sent(100, 7);
  ASSERT_TRUE(sendAll(writer, sent.data(), sent.size()).ok());
  shutdownSending(writer);
  std::vector<std::uint8_t> out{1, 2};
  // 64 MiB announced, 100 bytes sent: what arrived is kept after the old content.
  EXPECT_EQ(receiveAppending(reader, 64u << 20, std::chrono::milliseconds(2000), out).code, NetCode::PeerClosed);
  ASSERT_EQ(out.size(), 102u);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(out[2], 7);
  EXPECT_LE(out.capacity(), 2 * kReceivePiece);
}

TEST(TcpStream, ReceiveAppendingSetsNothingAsideForBytesThatDoNotCome) {
  Socket reader, writer;
  ASSERT_TRUE(openConnectedPair(reader, writer).ok());
  std::vector<std::uint8_t> out;
  // 1 MiB announced, nothing sent: the wait ends with nothing taken.
  EXPECT_EQ(receiveAppending(reader, 1u << 20, std::chrono::milliseconds(100), out).code, NetCode::TimedOut);
  EXPECT_EQ(out.capacity(), 0u);
  const std::uint8_t one = 9;
  ASSERT_TRUE(sendAll(writer, &one, 1).ok());
  EXPECT_EQ(receiveAppending(reader, 1u << 20, std::chrono::milliseconds(100), out).code, NetCode::TimedOut);
  EXPECT_EQ(out, std::vector<std::uint8_t>{9});
  EXPECT_LT(out.capacity(), 64u);
}

TEST(TcpStream, ReceiveAppendingTakesEveryPieceInOrder) {
  Socket reader, writer;
  ASSERT_TRUE(openConnectedPair(reader, writer).ok());
  std::vector<std::uint8_t> sent(3 * kReceivePiece + 5);
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 7);
  std::thread sender([&] { EXPECT_TRUE(sendAll(writer, sent.data(), sent.size()).ok()); });
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(receiveAppending(reader, sent.size(), std::chrono::milliseconds(5000), out).ok());
  sender.join();
  EXPECT_EQ(out, sent);
}

TEST(TcpStream, SendToAVanishedPeerIsAnErrorNotASignal) {
  Connection c = connectLoopback();
  c.server.close();
  std::vector<std::uint8_t> bytes(1 << 20, 0);
  NetStatus status;
  for (int i = 0; i < 20 && status.ok(); ++i) status = sendAll(c.client, bytes.data(), bytes.size(), 1000ms);
  EXPECT_EQ(status.code, NetCode::SystemError);
  EXPECT_TRUE(status.error == EPIPE || status.error == ECONNRESET) << status.error;
}

TEST(TcpStream, ShuttingDownWakesTheReaderAndEndsTheStream) {
  Connection c = connectLoopback();
  EXPECT_TRUE(disableSendDelay(c.client).ok());
  // Sending shut: the peer reads the end of the stream, and may still answer.
  shutdownSending(c.client);
  std::uint8_t byte = 0;
  EXPECT_EQ(receiveExact(c.server, &byte, 1, 2000ms).code, NetCode::PeerClosed);
  byte = 9;
  ASSERT_TRUE(sendAll(c.server, &byte, 1).ok());
  EXPECT_TRUE(receiveExact(c.client, &byte, 1, 2000ms).ok());
  // Both ways shut from another thread: a receive waiting without data (or
  // starting after the shutdown) ends.
  NetStatus waited;
  std::thread reader([&] { waited = receiveExact(c.client, &byte, 1, 10000ms); });
  shutdownBothWays(c.client.fd());
  reader.join();
  EXPECT_EQ(waited.code, NetCode::PeerClosed);
  EXPECT_TRUE(c.client.valid());  // still its owner's to close
  EXPECT_FALSE(disableSendDelay(Socket()).ok());
}

// A send judged by its progress: bytes that keep moving go whole however
// long they take in all, a peer that takes nothing ends it after the
// silence, and a raised cancel ends it at once.
struct ProgressSendCase {
  const char* name;
  int piecesRead;          // 64 kB pieces the peer reads; -1 every byte at once
  std::chrono::milliseconds pause;  // after each piece the peer reads
  std::chrono::milliseconds silence;
  bool cancelled;
  NetCode code;
  int error;
};

class ProgressSend : public ::testing::TestWithParam<ProgressSendCase> {};

TEST_P(ProgressSend, EndsAsItsPeerMoves) {
  const ProgressSendCase& c = GetParam();
  Connection link = connectLoopback();
  // Small buffers, so what the peer has not read cannot all wait in them.
  const int small = 16 * 1024;
  ASSERT_EQ(::setsockopt(link.client.fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
  ASSERT_EQ(::setsockopt(link.server.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
  constexpr std::size_t kPiece = 64 * 1024;
  std::vector<std::uint8_t> sent(12 * kPiece);
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 13);
  std::vector<std::uint8_t> got;
  std::thread peer([&] {
    const std::size_t pieces = c.piecesRead < 0 ? 1 : static_cast<std::size_t>(c.piecesRead);
    const std::size_t piece = c.piecesRead < 0 ? sent.size() : kPiece;
    for (std::size_t i = 0; i < pieces; ++i) {
      if (!receiveAppending(link.server, piece, 10000ms, got).ok()) return;
      std::this_thread::sleep_for(c.pause);
    }
  });
  WakeSignal cancel;
  if (c.cancelled) cancel.raise();
  std::atomic<std::uint64_t> acknowledged{0};
  SendWatch watch;
  watch.silence = c.silence;
  watch.cancel = &cancel;
  watch.acknowledged = &acknowledged;
  const NetStatus status = sendAllAcknowledged(link.client, sent.data(), sent.size(), watch);
  link.client.close();
  peer.join();
  EXPECT_EQ(status.code, c.code);
  EXPECT_EQ(status.error, c.error);
  if (status.ok()) {
    EXPECT_EQ(acknowledged.load(), sent.size());
    EXPECT_EQ(got, sent);
  } else {
    EXPECT_LT(acknowledged.load(), sent.size());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Peers, ProgressSend,
    ::testing::Values(ProgressSendCase{"ReadsAllAtOnce", -1, 0ms, 2000ms, false, NetCode::Ok, 0},
                      // Twelve pieces with a pause after each take longer in
                      // all than the silence allows between two of them.
                      ProgressSendCase{"ReadsSlowlyButSteadily", 12, 250ms, 2000ms, false, NetCode::Ok, 0},
                      ProgressSendCase{"ReadsPartThenNothing", 2, 0ms, 300ms, false, NetCode::TimedOut, ETIMEDOUT},
                      ProgressSendCase{"Cancelled", 0, 0ms, 30000ms, true, NetCode::SystemError, ECANCELED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TcpStream, ResetConnectionEndsInAResetNotInAWholeStream) {
  Connection c = connectLoopback();
  std::vector<std::uint8_t> bytes(256, 3);
  ASSERT_TRUE(sendAll(c.client, bytes.data(), bytes.size()).ok());
  c.client.resetAndClose();
  EXPECT_FALSE(c.client.valid());
  std::vector<std::uint8_t> got;
  NetStatus status;
  for (int i = 0; i < 10 && (status = receiveAppending(c.server, 64, 2000ms, got)).ok(); ++i) {
  }
  EXPECT_EQ(status.code, NetCode::SystemError);
  EXPECT_EQ(status.error, ECONNRESET);
}

// The wait for a peer's end after the last byte: a peer that reads every
// byte and closes has the note; one that resets, closes with bytes unread,
// ends its side before it had them all, or stops taking them has not; one
// that keeps its side open after the last byte is let go after the close
// wait; a cancel ends the wait at once.
enum class PeerDoes { ReadAllAndClose, ReadAllAndStay, ReadAllAndReset, CloseUnread, EndSendingEarly, TakeNothing };
struct PeerEndCase {
  const char* name;
  PeerDoes peer;
  bool cancelled;
  PeerEnd end;
};

class PeerEndAfterTheLastByte : public ::testing::TestWithParam<PeerEndCase> {};

TEST_P(PeerEndAfterTheLastByte, TellsWhetherThePeerHadEveryByte) {
  const PeerEndCase& c = GetParam();
  // The peer's receive buffer is small: what it does not read stays in the
  // sender's queue, unacknowledged.
  Connection connection = connectReceivingLittle(1024);
  Socket& peer = connection.client;
  Socket& sender = connection.server;
  int error = 0;

  const bool readsAll = c.peer == PeerDoes::ReadAllAndClose || c.peer == PeerDoes::ReadAllAndStay ||
                        c.peer == PeerDoes::ReadAllAndReset;
  const std::vector<std::uint8_t> note(readsAll ? 256 << 10 : 16 << 20, 5);
  std::thread reader;
  if (readsAll) {
    reader = std::thread([&] {
      std::vector<std::uint8_t> got;
      EXPECT_TRUE(receiveAppending(peer, note.size(), 5000ms, got).ok());
      // The end of the stream, then what the peer does.
      std::uint8_t more = 0;
      EXPECT_EQ(receiveExact(peer, &more, 1, 5000ms).code, NetCode::PeerClosed);
      if (c.peer == PeerDoes::ReadAllAndClose) peer.closeInOrder();
      if (c.peer == PeerDoes::ReadAllAndReset) peer.resetAndClose();
    });
    ASSERT_TRUE(sendAll(sender, note.data(), note.size(), 5000ms).ok());
  } else {
    // As much as the queues take; the rest never goes.
    EXPECT_EQ(sendAll(sender, note.data(), note.size(), 300ms).code, NetCode::TimedOut);
    if (c.peer == PeerDoes::CloseUnread) peer.close();
    if (c.peer == PeerDoes::EndSendingEarly) {
      std::vector<std::uint8_t> some;
      (void)receiveAppending(peer, 512, 2000ms, some);
      shutdownSending(peer);
    }
  }
  WakeSignal cancel;
  if (c.cancelled) cancel.raise();
  const PeerEndWatch watch{.silence = 400ms, .closeWait = 400ms, .cancel = &cancel};
  const auto started = std::chrono::steady_clock::now();
  const PeerEnd end = awaitPeerEnd(sender, watch, &error);
  EXPECT_EQ(end, c.end) << describe(end) << ", error " << error;
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  if (reader.joinable()) reader.join();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PeerEndAfterTheLastByte,
    ::testing::Values(PeerEndCase{"ReadAllAndClose", PeerDoes::ReadAllAndClose, false, PeerEnd::ClosedInOrder},
                      PeerEndCase{"ReadAllAndStay", PeerDoes::ReadAllAndStay, false, PeerEnd::StillOpen},
                      PeerEndCase{"ReadAllAndReset", PeerDoes::ReadAllAndReset, false, PeerEnd::Reset},
                      PeerEndCase{"CloseUnread", PeerDoes::CloseUnread, false, PeerEnd::Reset},
                      PeerEndCase{"EndSendingEarly", PeerDoes::EndSendingEarly, false, PeerEnd::ClosedEarly},
                      PeerEndCase{"TakeNothing", PeerDoes::TakeNothing, false, PeerEnd::NotTaken},
                      PeerEndCase{"Cancelled", PeerDoes::TakeNothing, true, PeerEnd::Cancelled}),
    [](const ::testing::TestParamInfo<PeerEndCase>& info) { return std::string(info.param.name); });

TEST(TcpStream, ConnectRefusesTheAnyAddressAndReportsAClosedPort) {
  Socket socket;
  ConnectStep step = ConnectStep::Socket;
  EXPECT_EQ(connectTcp({kAnyAddress, 6501}, 100ms, socket, &step).code, NetCode::Refused);
  EXPECT_EQ(step, ConnectStep::Connect);  // no server known: a failed connect
  Socket unused;
  ASSERT_TRUE(openListener({kLoopbackAddress, 0}, 1, unused).ok());
  Ipv4Endpoint at;
  ASSERT_TRUE(localEndpoint(unused, at).ok());
  unused.close();
  step = ConnectStep::Socket;
  const NetStatus status = connectTcp(at, 1000ms, socket, &step);
  EXPECT_EQ(status.code, NetCode::SystemError);
  EXPECT_EQ(status.error, ECONNREFUSED);
  EXPECT_EQ(step, ConnectStep::Connect);
}

// A send that waits for its peer as its progress allows: the bytes the peer
// takes count, and a peer that takes nothing for the silence ends it.
TEST(TcpStream, SendWithProgressMovesLargeBlocksAndEndsWhenThePeerTakesNothing) {
  Connection c = connectLoopback();
  std::vector<std::uint8_t> sent(4 << 20);
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 5);
  std::vector<std::uint8_t> got(sent.size());
  NetStatus received;
  std::thread reader([&] { received = receiveExact(c.server, got.data(), got.size(), 5000ms); });
  TransferProgress taken({.silence = 5000ms, .grace = 5000ms, .slowestBytesPerSecond = 8 * 1024});
  EXPECT_TRUE(sendAll(c.client, sent.data(), sent.size(), taken).ok());
  reader.join();
  EXPECT_TRUE(received.ok());
  EXPECT_EQ(got, sent);
  EXPECT_EQ(taken.bytes(), sent.size());

  // Nobody reads now: once the buffers are full, the silence ends the send.
  TransferProgress stalled({.silence = 100ms, .grace = 100ms, .slowestBytesPerSecond = 0});
  const std::vector<std::uint8_t> large(64 << 20, 1);
  const NetStatus status = sendAll(c.client, large.data(), large.size(), stalled);
  EXPECT_EQ(status.code, NetCode::TimedOut);
  EXPECT_GT(stalled.bytes(), 0u);
  EXPECT_LT(stalled.bytes(), large.size());
}

// A connect or a send that waits for its peer ends as soon as the wake-up
// is raised, before or during the wait: ECANCELED, whatever the time-out.
TEST(TcpStream, ConnectAndSendWaitingForThePeerEndWhenWoken) {
  // A listener that accepts nothing, its queue full: a new connect waits.
  Socket full;
  ASSERT_TRUE(openListener({kLoopbackAddress, 0}, 0, full).ok());
  Ipv4Endpoint at;
  ASSERT_TRUE(localEndpoint(full, at).ok());
  std::vector<Socket> queued(2);
  for (Socket& socket : queued) (void)connectTcp(at, 200ms, socket);
  Connection silent = connectLoopback();  // a peer that never reads
  const std::vector<std::uint8_t> large(64 << 20, 2);
  struct Case {
    const char* name;
    std::function<NetStatus(const WakeSignal&)> wait;
  } cases[] = {
      {"connect",
       [&](const WakeSignal& wake) {
         Socket socket;
         ConnectStep step = ConnectStep::Socket;
         const NetStatus status = connectTcp(at, 60'000ms, socket, &step, &wake);
         EXPECT_FALSE(socket.valid());
         EXPECT_EQ(step, ConnectStep::Connect);
         return status;
       }},
      {"send",
       [&](const WakeSignal& wake) {
         TransferProgress progress({.silence = 60'000ms, .grace = 60'000ms, .slowestBytesPerSecond = 0});
         return sendAll(silent.client, large.data(), large.size(), progress, &wake);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WakeSignal before;
    before.raise();
    NetStatus status = c.wait(before);
    EXPECT_EQ(status.code, NetCode::SystemError);
    EXPECT_EQ(status.error, ECANCELED);
    WakeSignal during;
    std::thread waiter([&] { status = c.wait(during); });
    during.raise();
    waiter.join();
    EXPECT_EQ(status.code, NetCode::SystemError);
    EXPECT_EQ(status.error, ECANCELED);
  }
}

TEST(TcpListener, AcceptSaysWhenNothingWaits) {
  Socket listener;
  ASSERT_TRUE(openListener({kLoopbackAddress, 0}, 5, listener).ok());
  Socket connection;
  Ipv4Endpoint peer;
  int error = 0;
  EXPECT_EQ(acceptConnection(listener, connection, peer, error), AcceptCode::NoneWaiting);
  EXPECT_FALSE(connection.valid());
}

struct AcceptErrorCase {
  const char* name;
  int error;
  bool transient;
  bool shortage;
};

class AcceptErrors : public ::testing::TestWithParam<AcceptErrorCase> {};

TEST_P(AcceptErrors, OnlyABrokenListenerIsFatal) {
  EXPECT_EQ(isTransientAcceptError(GetParam().error), GetParam().transient);
  EXPECT_EQ(isResourceShortage(GetParam().error), GetParam().shortage);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, AcceptErrors,
    ::testing::Values(AcceptErrorCase{"Aborted", ECONNABORTED, true, false},
                      AcceptErrorCase{"Protocol", EPROTO, true, false},
                      AcceptErrorCase{"Firewall", EPERM, true, false},
                      AcceptErrorCase{"NoDescriptors", EMFILE, true, true},
                      AcceptErrorCase{"NoSystemDescriptors", ENFILE, true, true},
                      AcceptErrorCase{"NoBuffers", ENOBUFS, true, true},
                      AcceptErrorCase{"NoMemory", ENOMEM, true, true},
                      AcceptErrorCase{"BadDescriptor", EBADF, false, false},
                      AcceptErrorCase{"NotListening", EINVAL, false, false},
                      AcceptErrorCase{"NotASocket", ENOTSOCK, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::platform
