// What the client costs while nobody uses it: the real Quorix program on
// the simulated LAN, left alone for 20 seconds (a minute with
// QUORIX_LAN_FULL_SCALE=1), its CPU time extrapolated to an hour and
// reported with each thread's share.
//
// Beside the real QuorixServer on a LAN of two PCs, once the client is
// found, polled and its inventory stored, the server goes on as it always
// does: its discovery walks the LAN's PCs again and again, asking each for
// its status and its inventory (every second or two), and it broadcasts
// SERVERUP every 20 s. In that time
//   - the client takes less than 5 CPU seconds an hour;
//   - only the thread that answers the server's polls and the window
//     thread wake, the window thread a few times (the reminder check, the
//     server's broadcasts), not several times a second;
//   - the polls do not read the package database or the hardware id lists
//     again (the bytes the client reads stay far below one reading of them).
// With no server on the LAN, the client searching for one takes less than
// 2 CPU seconds an hour.
//
// The time is a measurement window, not a wait for a thread: the client
// is only watched. CPU time is what the kernel counts for its threads
// (schedstat, in nanoseconds): the time they ran, however long they waited
// for a processor on a busy machine.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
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

namespace quorix::client {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// The measurement window: long enough for the server's walk to poll the
// client many times and to broadcast SERVERUP.
std::chrono::seconds measuredFor() { return quorix::testing::lanFullScale() ? 60s : 20s; }
// The window thread's wake-ups in the window: a few for timers and the
// server's broadcasts, far fewer than one a second.
std::uint64_t mostWindowWakeUps(std::chrono::seconds window) {
  return static_cast<std::uint64_t>(window.count());
}
// The most CPU seconds an idle client may take in an hour.
constexpr double kMostCpuSecondsAnHourBesideItsServer = 5.0;
constexpr double kMostCpuSecondsAnHourWithoutServer = 2.0;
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
    ThreadCost cost;
    std::ifstream schedstat(tasks + "/" + name + "/schedstat");
    if (!(schedstat >> cost.cpuNanoseconds)) continue;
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

class IdleClientOnLan : public testing::ClientLanFixture {
 protected:
  IdleClientOnLan() : ClientLanFixture({"office-srv", "desk1"}) {}

  // True once the server's database answers MACHINE_INFO for the PC (asked
  // from the server's own PC).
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

// The CPU nanoseconds the threads took between two samples, and a line per
// thread for the report.
std::uint64_t cpuBetween(const std::map<int, ThreadCost>& before, const std::map<int, ThreadCost>& after,
                         std::ostringstream& report) {
  std::uint64_t cpu = 0;
  for (const auto& [tid, cost] : after) {
    const auto was = before.find(tid);
    const ThreadCost old = was != before.end() ? was->second : ThreadCost{};
    const std::uint64_t used = cost.cpuNanoseconds - old.cpuNanoseconds;
    cpu += used;
    report << "  thread " << tid << ": " << used / 1000 << " us, " << cost.wakeUps - old.wakeUps << " wake-ups\n";
  }
  return cpu;
}

// What the process took in one measurement window.
struct IdleCost {
  std::map<int, ThreadCost> from, to;
  std::uint64_t bytesRead = 0;
  double cpuSecondsAnHour = 0;
  std::string report;
};

IdleCost watchIdle(pid_t pid) {
  IdleCost cost;
  cost.from = threadCosts(pid);
  const std::uint64_t readFrom = bytesRead(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(measuredFor());
  cost.to = threadCosts(pid);
  cost.bytesRead = bytesRead(pid) - readFrom;
  const double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60.0;
  std::ostringstream report;
  const std::uint64_t cpu = cpuBetween(cost.from, cost.to, report);
  cost.cpuSecondsAnHour = static_cast<double>(cpu) / minutes * 60.0 / 1e9;
  report << "bytes read: " << cost.bytesRead << "\n";
  report << "an hour: " << cost.cpuSecondsAnHour << " CPU seconds\n";
  cost.report = report.str();
  std::cout << cost.report;
  return cost;
}

TEST_F(IdleClientOnLan, AnIdleClientWakesOnlyForTheServerAndReadsNoDatabaseAgain) {
  startServer("office-srv");
  startClient(QUORIX_PROGRAM, "desk1");
  ASSERT_TRUE(quorix::testing::eventually([&] { return inventoryStored("desk1"); }, 90s, 500ms))
      << "no inventory stored for desk1";
  const pid_t pid = programs_.back()->pid();

  const IdleCost cost = watchIdle(pid);
  const std::map<int, ThreadCost>& from = cost.from;
  const std::map<int, ThreadCost>& to = cost.to;
  const std::chrono::seconds window = measuredFor();
  ASSERT_TRUE(programs_.back()->running()) << programs_.back()->standardError();
  EXPECT_LT(cost.cpuSecondsAnHour, kMostCpuSecondsAnHourBesideItsServer) << cost.report;

  // The window thread is the process's first; the thread that answers the
  // polls is the busiest of the others.
  int pollThread = 0;
  std::uint64_t busiest = 0;
  for (const auto& [tid, cost] : to) {
    const auto was = from.find(tid);
    const std::uint64_t used = cost.cpuNanoseconds - (was != from.end() ? was->second.cpuNanoseconds : 0);
    if (tid != pid && used >= busiest) {
      busiest = used;
      pollThread = tid;
    }
  }
  for (const auto& [tid, cost] : to) {
    const auto was = from.find(tid);
    const std::uint64_t wakeUps = cost.wakeUps - (was != from.end() ? was->second.wakeUps : 0);
    if (tid == pid) {
      EXPECT_LE(wakeUps, mostWindowWakeUps(window)) << "the window thread\n" << cost.report;
    } else if (tid != pollThread) {
      EXPECT_LE(wakeUps, kMostOtherWakeUps) << "thread " << tid << "\n" << cost.report;
    }
  }
  EXPECT_LT(cost.bytesRead, kMostBytesRead) << cost.report;
}

// No server on the LAN: the client, once it has asked for one, goes on
// asking as it does, and takes little for it.
TEST_F(IdleClientOnLan, AClientWithoutServerCostsLittle) {
  const platform::Socket serverPort = lan_->runIn("office-srv", [] {
    platform::Socket socket;
    (void)platform::openDatagramSocket({platform::kAnyAddress, kServerUdpPort}, true, socket);
    return socket;
  });
  ASSERT_TRUE(serverPort.valid());
  startClient(QUORIX_PROGRAM, "desk1");
  ASSERT_EQ(platform::waitReadable(serverPort.fd(), nullptr, 90s), platform::WaitOutcome::Readable)
      << "the client asked for no server";

  const IdleCost cost = watchIdle(programs_.back()->pid());
  ASSERT_TRUE(programs_.back()->running()) << programs_.back()->standardError();
  EXPECT_LT(cost.cpuSecondsAnHour, kMostCpuSecondsAnHourWithoutServer) << cost.report;
}

}  // namespace
}  // namespace quorix::client
