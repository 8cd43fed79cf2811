// What the client costs while nobody uses it: the real Quorix program on the
// simulated LAN, left alone for 20 seconds (a minute with
// QUORIX_LAN_FULL_SCALE=1), in two settings:
//
//   with its server  the real QuorixServer on a LAN of two PCs, the client
//                    found, polled and its inventory stored; the server
//                    goes on as it always does: its discovery walks the
//                    LAN's PCs again and again, asking each for its status
//                    and its inventory (every second or two), and it
//                    broadcasts SERVERUP every 20 s
//   without one      no server on the LAN: the client searches, its
//                    broadcast going out every 10 s
//
// In that time
//   - only the thread that answers the server's polls and the window
//     thread wake, the window thread for what is due (the server's
//     broadcasts, the search's next broadcast), not on a fixed beat;
//   - the polls do not read the package database or the hardware id lists
//     again (the bytes the client reads stay far below one reading of them);
//   - the CPU time, extrapolated to an hour, stays under 5 seconds beside
//     the server and under 2 without one; it is reported with each
//     thread's share and the window thread's wake-ups a minute.
//
// The time is a measurement window, not a wait for a thread: the client
// is only watched. CPU time is what the kernel counts for the client's
// threads (schedstat, in nanoseconds): the time they ran, not the time they
// waited for a busy processor, nor the wall time. On the simulated LAN it
// includes the receiving side of every answer the client sends, which the
// kernel runs on the sender's CPU. The kernel also counts to the running
// thread the network work of whatever else runs on that processor, and a
// busy machine makes each wake-up dearer: the test runs alone.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "Client/Quorix/link/client_lan_fixture.h"
#include "Common/byte_codec.h"
#include "Common/wire_codes.h"
#include "Platform/network/datagram.h"
#include "Platform/network/tcp_stream.h"
#include "Platform/network/wake_signal.h"
#include "Platform/testing/eventually.h"
#include "Platform/testing/lan_scale.h"
#include "Platform/testing/thread_times.h"

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// The measurement window: long enough for the server's walk to poll the
// client many times and to broadcast SERVERUP, and for the search to
// broadcast twice.
std::chrono::seconds measuredFor() { return quorix::testing::lanFullScale() ? 60s : 20s; }
// The window thread's wake-ups for each of the server's broadcasts heard in
// the window (SERVERUP 3 a minute, the time every 2 minutes): the
// broadcast and the watchdog it moves. One more is spared. A timer of a
// fixed beat would pass them.
constexpr std::uint64_t kWindowWakeUpsABroadcast = 2;
// The CPU seconds an hour the idle client may take.
constexpr double kMostCpuSecondsAnHourWithServer = 5;
constexpr double kMostCpuSecondsAnHourAlone = 2;
// A thread that neither answers the server nor runs windows: asleep.
constexpr std::uint64_t kMostOtherWakeUps = 3;
// The bytes the client reads in the window (the small files of /proc and
// /sys that each poll reads): less than one reading of the package
// database and the PCI id list together, which each poll read before.
constexpr std::uint64_t kMostBytesRead = 2 * 1024 * 1024;

// One thread's CPU time (nanoseconds) and the times it went to sleep of
// its own accord.
struct ThreadCost {
  std::uint64_t cpuNanoseconds = 0;
  std::uint64_t wakeUps = 0;
};

// Every thread of the process by its id; empty when the process is gone.
std::map<int, ThreadCost> threadCosts(pid_t pid) {
  std::map<int, ThreadCost> costs;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = ::opendir(tasks.c_str());
  if (dir == nullptr) return costs;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    const std::optional<quorix::testing::ThreadTimes> times = quorix::testing::threadTimes(pid, std::stoi(name));
    if (!times) continue;
    ThreadCost cost;
    cost.cpuNanoseconds = static_cast<std::uint64_t>(times->ran.count());
    std::ifstream status(tasks + "/" + name + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) cost.wakeUps = std::stoull(line.substr(24));
    }
    costs[std::stoi(name)] = cost;
  }
  ::closedir(dir);
  return costs;
}

// The bytes the process has read so far (read and pread on files, pipes
// and sockets); 0 when it cannot be told.
std::uint64_t bytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string line; std::getline(io, line);) {
    if (line.rfind("rchar:", 0) == 0) return std::stoull(line.substr(6));
  }
  return 0;
}

// What the client's threads cost in a window: per thread, and in all.
struct IdleCost {
  std::map<int, ThreadCost> threads;  // the window's share of each
  int windowThread = 0;               // the process's first thread
  int pollThread = 0;                 // the busiest of the others
  std::uint64_t bytesRead = 0;
  double minutes = 0;
  double cpuSecondsAnHour = 0;
  std::string report;
};

// Watches the process for the window; the window's costs.
IdleCost watchIdle(pid_t pid, std::chrono::seconds window) {
  const auto from = threadCosts(pid);
  const std::uint64_t readFrom = bytesRead(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(window);
  const auto to = threadCosts(pid);
  IdleCost cost;
  cost.bytesRead = bytesRead(pid) - readFrom;
  cost.minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60.0;
  cost.windowThread = pid;

  std::ostringstream report;
  std::uint64_t cpu = 0;
  std::uint64_t busiest = 0;
  for (const auto& [tid, now] : to) {
    const auto was = from.find(tid);
    const ThreadCost old = was != from.end() ? was->second : ThreadCost{};
    const ThreadCost used{now.cpuNanoseconds - old.cpuNanoseconds, now.wakeUps - old.wakeUps};
    cost.threads[tid] = used;
    cpu += used.cpuNanoseconds;
    if (tid != pid && used.cpuNanoseconds >= busiest) {
      busiest = used.cpuNanoseconds;
      cost.pollThread = tid;
    }
    report << "  thread " << tid << (tid == pid ? " (windows)" : "") << ": " << used.cpuNanoseconds / 1000
           << " us, " << used.wakeUps << " wake-ups\n";
  }
  cost.cpuSecondsAnHour = static_cast<double>(cpu) / cost.minutes * 60.0 / 1e9;
  report << "bytes read: " << cost.bytesRead << "\n";
  report << "window thread: " << static_cast<double>(cost.threads[pid].wakeUps) / cost.minutes
         << " wake-ups a minute\n";
  report << "an hour: " << cost.cpuSecondsAnHour << " CPU seconds\n";
  cost.report = report.str();
  return cost;
}

// The datagrams of these codes the socket has queued and those that arrive
// within the limit, until as many as wanted are heard.
std::uint64_t datagramsHeard(const platform::Socket& socket, std::initializer_list<std::uint16_t> codes,
                             std::uint64_t wanted, std::chrono::milliseconds limit) {
  std::uint64_t heard = 0;
  const auto end = std::chrono::steady_clock::now() + limit;
  for (int taken = 0; taken < 1000 && heard < wanted; ++taken) {
    const auto left =
        std::max(0ms, std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
    if (platform::waitReadable(socket.fd(), nullptr, left) != platform::WaitOutcome::Readable) break;
    std::uint8_t bytes[4] = {};
    platform::ReceivedDatagram datagram;
    if (!platform::receiveDatagram(socket, bytes, datagram).ok()) continue;
    if (datagram.size == 2 && std::find(codes.begin(), codes.end(), loadU16(bytes)) != codes.end()) ++heard;
  }
  return heard;
}

// Only the window thread and the poll thread wake; the others sleep.
void expectOthersAsleep(const IdleCost& cost) {
  for (const auto& [tid, used] : cost.threads) {
    if (tid == cost.windowThread || tid == cost.pollThread) continue;
    EXPECT_LE(used.wakeUps, kMostOtherWakeUps) << "thread " << tid << "\n" << cost.report;
  }
}

class IdleClientOnLan : public testing::ClientLanFixture {
 protected:
  IdleClientOnLan() : ClientLanFixture({"office-srv", "desk1"}) {}

  // True once the server's database answers MACHINE_INFO for the PC (asked
  // from the server's own PC, the LAN having no other).
  bool inventoryStored(const std::string& pc) {
    const std::uint32_t server = lan_->pc("office-srv").address;
    return lan_->runIn("office-srv", [&] {
      ByteWriter w;
      w.writeU16(MACHINE_INFO);
      if (!w.writeString16(pc)) return false;
      platform::Socket socket;
      if (!platform::connectTcp({server, kServerTcpPort}, 3000ms, socket).ok()) return false;
      if (!platform::sendAll(socket, w.bytes().data(), w.bytes().size()).ok()) return false;
      Bytes reply;
      std::uint8_t byte = 0;
      while (reply.size() < 5 && platform::receiveExact(socket, &byte, 1, 5000ms).ok()) reply.push_back(byte);
      return reply.size() > 4;
    });
  }
};

TEST_F(IdleClientOnLan, AnIdleClientWakesOnlyForTheServerAndReadsNoDatabaseAgain) {
  startServer("office-srv");
  startClient(QUORIX_PROGRAM, "desk1");
  ASSERT_TRUE(quorix::testing::eventually([&] { return inventoryStored("desk1"); }, 90s, 500ms))
      << "no inventory stored for desk1";
  const pid_t pid = programs_.back()->pid();

  // The server's broadcasts in the window, as another PC hears them.
  platform::Socket listener;
  ASSERT_TRUE(lan_->runIn("office-srv", [&] {
    return platform::openDatagramSocket({0, kClientUdpPort}, false, listener).ok();
  }));
  const IdleCost cost = watchIdle(pid, measuredFor());
  ASSERT_TRUE(programs_.back()->running()) << programs_.back()->standardError();
  std::cout << cost.report;
  const std::uint64_t broadcasts = datagramsHeard(listener, {SERVERUP, SYS_TIME}, 1000, 0ms);
  std::cout << broadcasts << " broadcasts of the server heard\n";

  EXPECT_LE(cost.threads.at(cost.windowThread).wakeUps, kWindowWakeUpsABroadcast * broadcasts + 1)
      << broadcasts << " broadcasts\n" << cost.report;
  expectOthersAsleep(cost);
  EXPECT_LT(cost.cpuSecondsAnHour, kMostCpuSecondsAnHourWithServer) << cost.report;
  EXPECT_LT(cost.bytesRead, kMostBytesRead) << cost.report;
}

// Without a server the client searches: its broadcast goes out every 10
// seconds all the while, and nothing else wakes it.
TEST_F(IdleClientOnLan, WithoutAServerTheClientWakesOnlyToSearch) {
  // A PC that only listens on the server's port, counting the search's
  // broadcasts.
  platform::Socket listener;
  ASSERT_TRUE(lan_->runIn("office-srv", [&] {
    return platform::openDatagramSocket({0, kServerUdpPort}, false, listener).ok();
  }));
  const auto hearBroadcasts = [&](std::uint64_t wanted, std::chrono::milliseconds limit) {
    return datagramsHeard(listener, {CLI_FINDSERVER}, wanted, limit);
  };
  startClient(QUORIX_PROGRAM, "desk1");
  const pid_t pid = programs_.back()->pid();
  // The first broadcast, as the search starts, and the timer's next, 10
  // seconds on: the client's start-up is over.
  ASSERT_EQ(hearBroadcasts(2, 60s), 2u) << programs_.back()->standardError();

  const IdleCost cost = watchIdle(pid, measuredFor());
  ASSERT_TRUE(programs_.back()->running()) << programs_.back()->standardError();
  std::cout << cost.report;

  // The search went on meanwhile: a broadcast every 10 seconds, each sent
  // by the window thread; it woke for nothing else (one wake-up spare).
  const std::uint64_t broadcasts = hearBroadcasts(1000, 0ms);
  EXPECT_GE(broadcasts, static_cast<std::uint64_t>(measuredFor() / 10s) - 1) << cost.report;
  EXPECT_LE(cost.threads.at(cost.windowThread).wakeUps, broadcasts + 1)
      << broadcasts << " broadcasts\n" << cost.report;
  expectOthersAsleep(cost);
  EXPECT_LT(cost.cpuSecondsAnHour, kMostCpuSecondsAnHourAlone) << cost.report;
}

}  // namespace
}  // namespace quorix::client
