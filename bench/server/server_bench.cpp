// GETVERSION requests per second on loopback, one connection per request as
// the protocol demands, with 1, 8 and 64 concurrent clients: against the
// real server core (worker pool, dispatch, both log lines) and against a
// reference server that does the least possible (accept, read the 2-byte
// code, reply, close, in one loop). After the run each client count prints
// the server's share of that floor. Also the record codec's throughput.
//
// The machine may be shared, so by default every case runs five times for
// half a second, the repetitions of all cases randomly interleaved (so that
// a busy spell hits both servers alike), and the ratios are taken between
// medians. --benchmark_repetitions, --benchmark_min_time and
// --benchmark_enable_random_interleaving on the command line override this.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/files/paths.h"
#include "Platform/network/tcp_listener.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/testing/temp_folder.h"
#include "Platform/network/wake_signal.h"
#include "Server/Windows/QuorixServer/core/server_context.h"
#include "Server/Windows/QuorixServer/core/server_core.h"
#include "Server/Windows/QuorixServer/testing/loopback_server.h"

namespace {

using namespace quorix;
using namespace std::chrono_literals;

// The smallest server that still answers GETVERSION the protocol's way.
class ReferenceServer {
 public:
  ReferenceServer() {
    platform::openListener({platform::kLoopbackAddress, 0}, 1024, listener_);
    platform::setNonBlocking(listener_, false);
    platform::Ipv4Endpoint local;
    platform::localEndpoint(listener_, local);
    port_ = local.port;
    thread_ = std::thread([this] { serve(); });
  }
  ~ReferenceServer() {
    stopping_ = true;
    ::shutdown(listener_.fd(), SHUT_RDWR);  // wakes the blocked accept
    thread_.join();
  }
  std::uint16_t port() const { return port_; }

 private:
  void serve() {
    while (!stopping_) {
      const int fd = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::uint8_t code[2];
      if (::recv(fd, code, 2, MSG_WAITALL) == 2) ::send(fd, kServerVersionBytes, 2, MSG_NOSIGNAL);
      ::shutdown(fd, SHUT_RDWR);
      ::close(fd);
    }
  }

  platform::Socket listener_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// The real server core on loopback, its files in a temporary folder.
class BenchServer {
 public:
  BenchServer() {
    platform::setPathRootsForTesting({folder_ / "sys", folder_ / "data", folder_ / "run"});
    server_.start();
  }
  ~BenchServer() {
    server_.stop();
    platform::clearPathRootsForTesting();
  }
  std::uint16_t port() const { return server_.tcpPort(); }

 private:
  quorix::testing::TempFolder folder_{"qxbench"};
  server::ServerContext context_;
  server::testing::LoopbackServer server_{context_};
};

std::uint16_t serverPort(bool reference) {
  static ReferenceServer referenceServer;
  static BenchServer benchServer;
  return reference ? referenceServer.port() : benchServer.port();
}

// One request: connect, send the code, read the two-byte answer, close.
void getVersionRequests(benchmark::State& state, bool reference) {
  const std::uint16_t port = serverPort(reference);
  std::int64_t failures = 0;
  for (auto _ : state) {
    platform::Socket socket;
    if (!platform::connectTcp({platform::kLoopbackAddress, port}, 5000ms, socket).ok()) {
      ++failures;
      continue;
    }
    std::uint8_t code[2];
    storeU16(code, GETVERSION);
    std::uint8_t reply[2] = {};
    if (!platform::sendAll(socket, code, 2).ok() || !platform::receiveExact(socket, reply, 2, 5000ms).ok() ||
        reply[1] != 1) {
      ++failures;
    }
  }
  state.SetItemsProcessed(state.iterations() - failures);
  state.counters["failures"] = static_cast<double>(failures);
}

void BM_GetVersion_Reference(benchmark::State& state) { getVersionRequests(state, true); }
void BM_GetVersion_QuorixServer(benchmark::State& state) { getVersionRequests(state, false); }

BENCHMARK(BM_GetVersion_Reference)->Threads(1)->Threads(8)->Threads(64)->UseRealTime();
BENCHMARK(BM_GetVersion_QuorixServer)->Threads(1)->Threads(8)->Threads(64)->UseRealTime();

// The server's record codec: a machine-record-like mix of words and strings.
void BM_CodecPack(benchmark::State& state) {
  const std::string name(24, 'n');
  std::vector<std::uint8_t> buffer(64 * 1024);
  for (auto _ : state) {
    std::uint32_t offset = 0;
    while (offset + 64 < buffer.size()) {
      PackU16(buffer.data(), 2, static_cast<std::uint32_t>(buffer.size()), &offset);
      PackU32(buffer.data(), 0xDEADBEEF, static_cast<std::uint32_t>(buffer.size()), &offset);
      PackString(buffer.data(), name.c_str(), static_cast<std::uint32_t>(buffer.size()), &offset);
    }
    benchmark::DoNotOptimize(buffer.data());
    state.SetBytesProcessed(state.bytes_processed() + offset);
  }
}
BENCHMARK(BM_CodecPack);

void BM_CodecUnpack(benchmark::State& state) {
  const std::string name(24, 'n');
  std::vector<std::uint8_t> buffer(64 * 1024);
  std::uint32_t filled = 0;
  while (filled + 64 < buffer.size()) {
    PackU16(buffer.data(), 2, 0, &filled);
    PackU32(buffer.data(), 7, 0, &filled);
    PackString(buffer.data(), name.c_str(), 0, &filled);
  }
  std::string text;
  for (auto _ : state) {
    std::uint32_t offset = 0;
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    while (UnpackU16(buffer.data(), &u16, filled, &offset) && UnpackU32(buffer.data(), &u32, filled, &offset) &&
           UnpackString(buffer.data(), &text, filled, &offset)) {
    }
    benchmark::DoNotOptimize(text.data());
    state.SetBytesProcessed(state.bytes_processed() + offset);
  }
}
BENCHMARK(BM_CodecUnpack);

void BM_ByteReaderStrings(benchmark::State& state) {
  ByteWriter writer;
  while (writer.size() < 64 * 1024) {
    writer.writeU32(1);
    (void)writer.writeString16("software title 1.0");
  }
  std::string text;
  for (auto _ : state) {
    ByteReader reader(writer.bytes());
    std::uint32_t value = 0;
    while (reader.readU32(value) == DecodeError::None && reader.readString16(text, 255) == DecodeError::None) {
    }
    benchmark::DoNotOptimize(text.data());
    state.SetBytesProcessed(state.bytes_processed() + static_cast<std::int64_t>(writer.size()));
  }
}
BENCHMARK(BM_ByteReaderStrings);

// Keeps the rate of every repetition of the request cases so that main can
// print the median rates and their ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      auto rate = run.counters.find("items_per_second");
      if (rate == run.counters.end()) continue;
      rates_[run.run_name.function_name + "/" + run.run_name.threads].push_back(rate->second.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatios() const {
    for (int threads : {1, 8, 64}) {
      const std::string suffix = "/threads:" + std::to_string(threads);
      const std::vector<double>& ours = ratesOf("BM_GetVersion_QuorixServer" + suffix);
      const std::vector<double>& floor = ratesOf("BM_GetVersion_Reference" + suffix);
      if (ours.empty() || floor.empty() || medianOf(floor) <= 0) continue;
      std::printf("GETVERSION with %2d clients: QuorixServer %8.0f req/s, reference %8.0f req/s, ratio %5.1f %%",
                  threads, medianOf(ours), medianOf(floor), 100.0 * medianOf(ours) / medianOf(floor));
      std::printf(" (medians of %zu and %zu runs)\n", ours.size(), floor.size());
    }
  }

 private:
  // Every repetition's rate of the case; empty when it did not run.
  const std::vector<double>& ratesOf(const std::string& name) const {
    static const std::vector<double> kNone;
    auto found = rates_.find(name);
    return found == rates_.end() ? kNone : found->second;
  }
  static double medianOf(std::vector<double> rates) {
    std::sort(rates.begin(), rates.end());
    const std::size_t middle = rates.size() / 2;
    return rates.size() % 2 ? rates[middle] : (rates[middle - 1] + rates[middle]) / 2;
  }

  std::map<std::string, std::vector<double>> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  // Defaults first, so that the same flags on the command line win.
  char repetitions[] = "--benchmark_repetitions=5";
  char minTime[] = "--benchmark_min_time=0.5";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + (argc > 0 ? 1 : 0), {repetitions, minTime, interleave});
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
