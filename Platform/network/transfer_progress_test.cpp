#include "Platform/network/transfer_progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Platform/network/tcp_stream.h"
#include "Platform/network/wake_signal.h"

namespace quorix::platform {
namespace {

using namespace std::chrono_literals;
using Clock = TransferProgress::Clock;

// When a wait gives up, as an offset from its start, after the given bytes
// and waits; nothing came for `quiet` before the wait.
TEST(TransferProgress, AWaitGivesUpAtSilenceOrWhenTheBytesHaveNotEarnedMoreTime) {
  const ProgressLimits limits{.silence = 10'000ms, .grace = 30'000ms, .slowestBytesPerSecond = 1000};
  const struct {
    const char* name;
    std::uint64_t bytes;
    std::chrono::milliseconds waited;
    std::chrono::milliseconds quiet;
    std::chrono::milliseconds givesUpAfter;
  } cases[] = {
      {"first byte: the silence", 0, 0ms, 0ms, 10'000ms},
      {"silence counts from the last byte", 0, 0ms, 4'000ms, 6'000ms},
      {"grace nearly spent", 10, 25'000ms, 0ms, 5'000ms},
      {"grace spent, too few bytes", 10, 30'000ms, 0ms, 0ms},
      {"bytes earned more than the grace", 40'000, 35'000ms, 0ms, 5'000ms},
      {"fast sender waits the silence", 10'000'000, 35'000ms, 0ms, 10'000ms},
      {"earned time spent", 40'000, 40'000ms, 0ms, 0ms},
  };
  for (const auto& c : cases) {
    TransferProgress progress(limits);
    const Clock::time_point now = Clock::now();
    if (c.bytes > 0) progress.received(c.bytes, now);
    progress.waitEnded(c.waited);
    EXPECT_EQ(progress.giveUpAt(now, now - c.quiet) - now, Clock::duration(c.givesUpAfter)) << c.name;
  }
}

TEST(TransferProgress, WithoutAFloorOnlySilenceEndsAWait) {
  TransferProgress progress({.silence = 2'000ms, .grace = 1'000ms, .slowestBytesPerSecond = 0});
  progress.waitEnded(1'000'000ms);
  const Clock::time_point now = Clock::now();
  EXPECT_EQ(progress.giveUpAt(now, now) - now, Clock::duration(2'000ms));
}

// A connected pair: what the writer sends, the reader receives.
struct StreamPair {
  StreamPair() { EXPECT_TRUE(openConnectedPair(reader, writer).ok()); }
  Socket reader, writer;
};

// Sends pieces of `size` bytes, one every `every`, until `count` went or
// sending fails.
std::thread pacedSender(const Socket& writer, std::size_t size, std::chrono::milliseconds every, int count) {
  return std::thread([&writer, size, every, count] {
    const std::vector<std::uint8_t> piece(size, 0x5A);
    WakeSignal never;
    for (int i = 0; i < count; ++i) {
      if (!sendAll(writer, piece.data(), piece.size(), 5000ms).ok()) return;
      (void)waitReadable(never.fd(), nullptr, every);
    }
  });
}

TEST(TransferProgressReceive, ASteadyTransferTakesAsLongAsItNeeds) {
  StreamPair pair;
  // 2 s of 80 KiB/s, twice the grace, ten times the floor.
  constexpr int kPieces = 40;
  std::thread sender = pacedSender(pair.writer, 4096, 50ms, kPieces);
  TransferProgress progress({.silence = 1'000ms, .grace = 1'000ms, .slowestBytesPerSecond = 8 * 1024});
  std::vector<std::uint8_t> out;
  const NetStatus status = receiveAppending(pair.reader, kPieces * 4096, progress, out);
  sender.join();
  EXPECT_TRUE(status.ok()) << describe(status.code);
  EXPECT_EQ(out.size(), kPieces * 4096u);
  EXPECT_EQ(progress.bytes(), kPieces * 4096u);
}

TEST(TransferProgressReceive, ATrickleBelowTheFloorEndsOnceTheGraceIsSpent) {
  StreamPair pair;
  std::thread sender = pacedSender(pair.writer, 1, 100ms, 100);
  TransferProgress progress({.silence = 1'000ms, .grace = 500ms, .slowestBytesPerSecond = 8 * 1024});
  std::vector<std::uint8_t> out;
  const auto start = Clock::now();
  const NetStatus status = receiveAppending(pair.reader, 1'000'000, progress, out);
  const auto took = Clock::now() - start;
  pair.reader.close();  // the sender's next piece fails
  sender.join();
  EXPECT_EQ(status.code, NetCode::TimedOut);
  EXPECT_GE(took, 500ms);
  EXPECT_LT(took, 5'000ms) << "held as if the announced length were owed time";
  EXPECT_GE(progress.waited(), Clock::duration(500ms));
  EXPECT_EQ(out.size(), progress.bytes());
}

TEST(TransferProgressReceive, SilenceEndsItAndEveryWaitIsObserved) {
  struct Counting final : PeerWaitObserver {
    void waitBegins() override { ++begun; }
    void waitEnds() override { ++ended; }
    int begun = 0;
    int ended = 0;
  } observer;
  StreamPair pair;
  const std::uint8_t first = 1;
  ASSERT_TRUE(sendAll(pair.writer, &first, 1).ok());
  TransferProgress progress({.silence = 200ms, .grace = 60'000ms, .slowestBytesPerSecond = 8 * 1024});
  progress.observeWaits(&observer);
  std::uint8_t buffer[2];
  std::size_t got = 0;
  const auto start = Clock::now();
  EXPECT_EQ(receiveExact(pair.reader, buffer, sizeof buffer, progress, &got).code, NetCode::TimedOut);
  EXPECT_GE(Clock::now() - start, 200ms);
  EXPECT_EQ(got, 1u);
  EXPECT_GE(observer.begun, 1);
  EXPECT_EQ(observer.begun, observer.ended);
  EXPECT_GE(progress.lastByteAt(), start);  // the byte was taken in the receive
  EXPECT_LT(progress.lastByteAt(), start + 200ms);
}

}  // namespace
}  // namespace quorix::platform
