#include "Platform/lan/lan_harness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "Platform/network/datagram.h"
#include "Platform/network/wake_signal.h"

namespace quorix::lan {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<SimulatedLan> makeLan(const std::vector<std::string>& names) {
  std::string why;
  std::unique_ptr<SimulatedLan> lan = SimulatedLan::create(names, why);
  if (!lan) ADD_FAILURE() << why;
  return lan;
}

#define SKIP_WITHOUT_LAN()                                                  \
  do {                                                                      \
    if (std::string why = SimulatedLan::unavailableReason(); !why.empty()) { \
      GTEST_SKIP() << why;                                                  \
    }                                                                       \
  } while (0)

TEST(SimulatedLan, BroadcastFromOnePcReachesTheOthers) {
  SKIP_WITHOUT_LAN();
  auto lan = makeLan({"alpha", "beta", "gamma"});
  ASSERT_TRUE(lan);
  auto listen = [&](std::string_view pc) {
    return lan->runIn(pc, [] {
      platform::Socket socket;
      EXPECT_TRUE(platform::openDatagramSocket({platform::kAnyAddress, 40001}, false, socket).ok());
      return socket;
    });
  };
  platform::Socket beta = listen("beta");
  platform::Socket gamma = listen("gamma");
  ASSERT_TRUE(beta.valid());
  ASSERT_TRUE(gamma.valid());
  lan->runIn("alpha", [] {
    platform::Socket sender;
    ASSERT_TRUE(platform::openDatagramSocket({platform::kAnyAddress, 0}, true, sender).ok());
    const std::uint8_t bytes[2] = {0x02, 0x30};
    EXPECT_TRUE(platform::sendDatagram(sender, {platform::kLimitedBroadcast, 40001}, bytes).ok());
  });
  for (platform::Socket* socket : {&beta, &gamma}) {
    ASSERT_EQ(platform::waitReadable(socket->fd(), nullptr, 3000ms), platform::WaitOutcome::Readable);
    std::uint8_t code[2] = {};
    platform::ReceivedDatagram datagram;
    ASSERT_TRUE(platform::receiveDatagram(*socket, code, datagram).ok());
    EXPECT_EQ(datagram.size, 2u);
    EXPECT_EQ(datagram.source.address, lan->pc("alpha").address);
  }
}

TEST(SimulatedLan, ProgramsSeeTheirHostNameAndResolveEveryPc) {
  SKIP_WITHOUT_LAN();
  auto lan = makeLan({"alpha", "beta"});
  ASSERT_TRUE(lan);
  auto process = lan->start("alpha", {"sh", "-c", "hostname; getent hosts beta; getent hosts 198.18.0.10"}, {},
                            lan->workFolder());
  ASSERT_TRUE(process);
  int status = -1;
  ASSERT_TRUE(process->waitForExit(10s, status));
  EXPECT_EQ(status, 0) << process->standardError();
  const std::string out = process->standardOutput();
  EXPECT_NE(out.find("alpha\n"), std::string::npos) << out;
  EXPECT_NE(out.find(lan->pc("beta").dotted), std::string::npos) << out;
  EXPECT_NE(out.find("198.18.0.10") , std::string::npos) << out;
}

TEST(SimulatedLan, TearDownRemovesNamespacesFoldersAndPrograms) {
  SKIP_WITHOUT_LAN();
  auto lan = makeLan({"alpha"});
  ASSERT_TRUE(lan);
  const std::string netns = lan->pc("alpha").netns;
  const std::string folder = lan->workFolder();
  auto process = lan->start("alpha", {"sleep", "60"}, {}, "");
  ASSERT_TRUE(process);
  EXPECT_TRUE(std::filesystem::exists("/run/netns/" + netns));
  EXPECT_TRUE(std::filesystem::exists(lan->pc("alpha").ownFolder + "/etc/hosts"));
  lan.reset();
  int status = 0;
  EXPECT_TRUE(process->waitForExit(5s, status));  // killed with its namespace
  EXPECT_FALSE(std::filesystem::exists("/run/netns/" + netns));
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// Runs a shell command in the PC; its standard output, or why it failed.
std::string runInPc(SimulatedLan& lan, const std::string& pc, const std::string& command) {
  auto process = lan.start(pc, {"sh", "-c", command}, {}, lan.workFolder());
  if (!process) return "not started";
  int status = -1;
  if (!process->waitForExit(10s, status)) return "still running";
  if (status != 0) return "status " + std::to_string(status) + ": " + process->standardError();
  return process->standardOutput();
}

// A program of a PC runs as root, yet what it could change of this machine
// is its PC's own or cannot be changed at all.
TEST(SimulatedLan, AProgramInAPcCannotChangeThisMachine) {
  SKIP_WITHOUT_LAN();
  auto lan = makeLan({"alpha", "beta"});
  ASSERT_TRUE(lan);
  const struct {
    const char* what;
    const char* command;
    const char* expected;
  } kCases[] = {
      {"/etc", "[ -w /etc ] && echo writable || echo read-only", "read-only\n"},
      {"the zone", "[ -w /etc/localtime ] && echo writable || echo read-only", "read-only\n"},
      {"the hosts file", "[ -w /etc/hosts ] && echo writable || echo read-only", "read-only\n"},
      {"/etc/quorix", "[ -w /etc/quorix ] && echo writable || echo read-only", "writable\n"},
      {"the run-time folder", "[ -w /run ] && echo writable || echo read-only", "writable\n"},
      {"the shared memory", "[ -w /dev/shm ] && echo writable || echo read-only", "writable\n"},
      {"the machine's other files", "[ -r /etc/passwd ] && echo readable || echo unreadable", "readable\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(runInPc(*lan, "alpha", c.command), c.expected);
  }

  // The clock: CAP_SYS_TIME is in none of the program's capability sets,
  // nor in the bounding set of what it starts.
  constexpr unsigned kSysTime = 25;
  std::istringstream sets(runInPc(*lan, "alpha", "grep -E '^Cap(Prm|Eff|Bnd):' /proc/self/status"));
  int read = 0;
  for (std::string name, mask; sets >> name >> mask; ++read) {
    EXPECT_EQ((std::stoull(mask, nullptr, 16) >> kSysTime) & 1u, 0u) << name << " " << mask;
  }
  EXPECT_EQ(read, 3);
}

// What one program of a PC leaves in /etc/quorix, /run and /dev/shm the
// next program of that PC finds, and neither another PC nor this machine.
TEST(SimulatedLan, EachPcKeepsItsOwnEtcQuorixRunAndSharedMemory) {
  SKIP_WITHOUT_LAN();
  auto lan = makeLan({"alpha", "beta"});
  ASSERT_TRUE(lan);
  const std::string mark = "qxlan-mark-" + std::to_string(::getpid());
  const std::string alpha = lan->pc("alpha").ownFolder;
  const struct {
    std::string inPc;
    std::string inOwnFolder;
  } kPlaces[] = {
      {"/etc/quorix/" + mark, alpha + "/quorix/" + mark},
      {"/run/" + mark, alpha + "/run/" + mark},
      {"/dev/shm/" + mark, alpha + "/shm/" + mark},
  };
  for (const auto& place : kPlaces) {
    SCOPED_TRACE(place.inPc);
    EXPECT_EQ(runInPc(*lan, "alpha", "echo alpha > " + place.inPc + " && echo written"), "written\n");
    EXPECT_EQ(runInPc(*lan, "alpha", "cat " + place.inPc), "alpha\n");
    EXPECT_EQ(runInPc(*lan, "beta", "[ -e " + place.inPc + " ] && echo seen || echo unseen"), "unseen\n");
    EXPECT_TRUE(std::filesystem::exists(place.inOwnFolder));
    std::error_code ignored;
    EXPECT_FALSE(std::filesystem::exists(place.inPc, ignored)) << "written on this machine";
    std::filesystem::remove(place.inPc, ignored);
  }
}

TEST(SimulatedLan, StaleNamespacesOfEndedRunsAreRemoved) {
  SKIP_WITHOUT_LAN();
  // A process id that no longer runs: a child that has been reaped.
  std::string ignored;
  pid_t dead = 0;
  {
    auto lan = makeLan({"alpha"});
    ASSERT_TRUE(lan);
    auto process = lan->start("alpha", {"true"}, {}, "");
    ASSERT_TRUE(process);
    dead = process->pid();
    int status = 0;
    ASSERT_TRUE(process->waitForExit(5s, status));
  }
  const std::string stale = "qxlan-" + std::to_string(dead) + "-0-br";
  ASSERT_EQ(runCommand({"ip", "netns", "add", stale}, &ignored), 0) << ignored;
  SimulatedLan::removeStaleNamespaces();
  EXPECT_FALSE(std::filesystem::exists("/run/netns/" + stale));
}

}  // namespace
}  // namespace quorix::lan
