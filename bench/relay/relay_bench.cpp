// Times the relay as clients meet it.
//
// BM_RelayNotes: a whole server core in this process, listening on
// 127.0.0.1; 8 sender threads each post notes (MESSAGE, a 61-byte header and
// a body of 2 KB or 200 KB) to their own recipient, one after the other,
// each waiting for the server to close the connection; every recipient's
// message socket and every sender's report socket is a listener on
// 127.0.0.1. One iteration ends when every note has reached its recipient
// and every report its sender. Run with the protocol's pauses (100 ms before
// each delivery attempt, 200 ms before the report: the relay handles one
// note at a time, so these bound the rate) and without them (what the
// reading, the body file and the deliveries cost).
//
// BM_ForwardingPass: a store of 1,000 waiting notes (2 KB bodies) is put
// back before each iteration; the timed pass either delivers all 1,000 to
// the announcing PC (with their receipts) or delivers none and only copies
// the store.
//
// BM_KeepNote: what keeping a note in the store while it is delivered
// costs it: its record written into the store (naming its recipient) and
// taken out again once delivered, each a commit of the store file to the
// disk, beside a store that already holds 0 or 1,000 waiting notes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <sys/socket.h>

#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/files/paths.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/temp_folder.h"
#include "Server/Windows/QuorixServer/relay/relay_settings.h"
#include "Server/Windows/QuorixServer/core/server_core.h"
#include "Server/Windows/QuorixServer/config/server_settings.h"
#include "Server/Windows/QuorixServer/machines/system_list.h"
#include "Server/Windows/QuorixServer/testing/loopback_server.h"
#include "Server/Windows/QuorixServer/testing/relay_fixture.h"
#include "Server/Windows/QuorixServer/relay/kept_notes.h"
#include "Server/Windows/QuorixServer/relay/unsent_folder.h"
#include "Server/Windows/QuorixServer/relay/unsent_store.h"

namespace {

using namespace std::chrono_literals;
namespace qs = quorix::server;
namespace platform = quorix::platform;
using qs::testing::Bytes;
using qs::testing::MessageSocket;

constexpr int kPairs = 8;

// Test PCs named s0..s7 (senders) and r0..r7 (recipients), all running.
std::unique_ptr<qs::testing::TestPcs> loopbackPcs(qs::ServerContext& context,
                                                  std::chrono::milliseconds beforeAttempt,
                                                  std::chrono::milliseconds beforeReport) {
  qs::RelaySettings relay;
  relay.beforeAttempt = beforeAttempt;
  relay.beforeReport = beforeReport;
  auto pcs = std::make_unique<qs::testing::TestPcs>(context, relay);
  for (int i = 0; i < kPairs; ++i) {
    pcs->addRunningPc("s" + std::to_string(i));
    pcs->addRunningPc("r" + std::to_string(i));
  }
  return pcs;
}

// A server core on loopback, its folders under a temporary folder.
class BenchServer {
 public:
  BenchServer() {
    platform::setPathRootsForTesting({folder_ / "sys", folder_ / "data", folder_ / "run"});
    ready_ = server_.start() == qs::StartOutcome::Ready;
  }
  ~BenchServer() {
    server_.stop();
    platform::clearPathRootsForTesting();
  }
  bool ready() const { return ready_; }
  std::uint16_t port() const { return server_.tcpPort(); }
  qs::ServerContext& context() { return context_; }

 private:
  quorix::testing::TempFolder folder_;
  qs::ServerContext context_;
  qs::testing::LoopbackServer server_{context_};
  bool ready_ = false;
};

bool postNote(std::uint16_t port, const Bytes& bytes) {
  platform::Socket socket;
  if (!platform::connectTcp({platform::kLoopbackAddress, port}, 5000ms, socket).ok()) return false;
  const bool sent = platform::sendAll(socket, bytes.data(), bytes.size(), 30'000ms).ok();
  // The sender's side ends, then it waits for the server to close (after the
  // relay), so no note is still in flight when the socket goes.
  ::shutdown(socket.fd(), SHUT_WR);
  std::uint8_t byte = 0;
  const bool closed = platform::receiveExact(socket, &byte, 1, 60'000ms).code == platform::NetCode::PeerClosed;
  socket.close();
  return sent && closed;
}

void BM_RelayNotes(benchmark::State& state) {
  const auto bodySize = static_cast<std::size_t>(state.range(0));
  const bool pauses = state.range(1) != 0;
  const int notesPerSender = pauses ? 1 : 16;
  BenchServer server;
  if (!server.ready()) {
    state.SkipWithError("the server did not start");
    return;
  }
  const auto pcs = loopbackPcs(server.context(), pauses ? 100ms : 0ms, pauses ? 200ms : 0ms);
  std::vector<Bytes> notes;
  for (int i = 0; i < kPairs; ++i) {
    notes.push_back(qs::testing::senderBytes(
        quorix::MESSAGE, qs::testing::makeNote(static_cast<std::uint32_t>(i), "s" + std::to_string(i),
                                               "r" + std::to_string(i),
                                               qs::testing::patternBytes(bodySize, static_cast<unsigned>(i)))));
  }
  std::size_t expected = 0;
  std::atomic<int> failures{0};
  // One round: every sender posts its notes; it ends when all have arrived.
  const auto round = [&](int perSender) {
    expected += static_cast<std::size_t>(perSender);
    std::vector<std::thread> senders;
    for (int i = 0; i < kPairs; ++i) {
      senders.emplace_back([&, i] {
        for (int n = 0; n < perSender; ++n) {
          if (!postNote(server.port(), notes[static_cast<std::size_t>(i)])) ++failures;
        }
      });
    }
    for (std::thread& sender : senders) sender.join();
    for (int i = 0; i < kPairs; ++i) {
      MessageSocket& recipient = pcs->socketOf("r" + std::to_string(i));
      MessageSocket& sender = pcs->socketOf("s" + std::to_string(i));
      if (!recipient.waitForConnections(expected, 120s) || !sender.waitForConnections(expected, 120s)) ++failures;
      recipient.clear();
      sender.clear();
    }
  };
  // Untimed: the server's request threads start, and a burst of first
  // connections finds the listener before the timing does.
  round(1);
  for (auto _ : state) round(notesPerSender);
  if (failures.load() != 0) state.SkipWithError("notes or reports went missing");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kPairs * notesPerSender);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPairs * notesPerSender *
                          static_cast<std::int64_t>(bodySize));
  state.counters["body_bytes"] = static_cast<double>(bodySize);
}
BENCHMARK(BM_RelayNotes)
    ->ArgNames({"body", "pauses"})
    ->Args({2 * 1024, 0})
    ->Args({200 * 1024, 0})
    ->Args({2 * 1024, 1})
    ->Args({200 * 1024, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// The store folder of 1,000 waiting notes for r0 (or for nobody that
// announces), made once through the relay and copied back before each pass.
void BM_ForwardingPass(benchmark::State& state) {
  const bool deliver = state.range(0) != 0;
  constexpr int kNotes = 1000;
  qs::testing::RelayEnvironment env;
  env.addRunningPc("s0");
  env.addStoppedPc("r0");
  env.addRunningPc("r1");
  const Bytes body = qs::testing::patternBytes(2048, 5);
  for (int i = 0; i < kNotes; ++i) {
    if (env.relay(qs::testing::senderBytes(
            quorix::MESSAGE, qs::testing::makeNote(static_cast<std::uint32_t>(i), "s0", "r0", body))) != 0) {
      state.SkipWithError("the store could not be filled");
      return;
    }
  }
  MessageSocket& r0 = env.startPc("r0");
  const std::string folder = env.unsentFolderPath();
  const std::string saved = env.folder() + "/saved";
  std::filesystem::copy(folder, saved, std::filesystem::copy_options::recursive);
  const qs::IpAddress announcing = env.addressOf(deliver ? "r0" : "r1");
  std::size_t delivered = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(folder);
    std::filesystem::copy(saved, folder, std::filesystem::copy_options::recursive);
    r0.clear();
    state.ResumeTiming();
    if (qs::SendUnSentMessage(env.context(), announcing) != 0) state.SkipWithError("the pass failed");
    if (deliver) {
      delivered += kNotes;
      if (!r0.waitForConnections(delivered, 60s)) state.SkipWithError("notes went missing");
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kNotes);
}
BENCHMARK(BM_ForwardingPass)->ArgName("deliver")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KeepNote(benchmark::State& state) {
  const int waiting = static_cast<int>(state.range(0));
  qs::testing::RelayEnvironment env;
  env.addRunningPc("s0");
  env.addStoppedPc("r0");
  const Bytes body = qs::testing::patternBytes(2048, 5);
  for (int i = 0; i < waiting; ++i) {
    if (env.relay(qs::testing::senderBytes(
            quorix::MESSAGE, qs::testing::makeNote(static_cast<std::uint32_t>(i), "s0", "r0", body))) != 0) {
      state.SkipWithError("the store could not be filled");
      return;
    }
  }
  qs::MessageRecord record;
  record.noteId = 7;
  record.version = quorix::kClientNoteVersion;
  record.receiveTime = static_cast<std::uint32_t>(env.clock().now());
  record.sender = "s0";
  record.to = "r1";
  record.header = qs::testing::patternBytes(61, 7);
  record.bodyLength = 2048;
  record.bodyPath = env.unsentFolderPath() + "/77";
  for (auto _ : state) {
    record.failedTo = "r1;";
    if (qs::keepNote(env.context(), record, 0x0A000002) != 0) state.SkipWithError("not kept");
    record.failedTo.clear();
    if (qs::updateKeptNote(env.context(), record, 0x0A000002) != qs::KeptUpdate::Left) {
      state.SkipWithError("not taken out");
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_KeepNote)->ArgName("waiting")->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
