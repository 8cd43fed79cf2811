#include "Platform/lan/lan_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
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

TEST(SimulatedLan, TearDownRemovesNamespacesHostsFilesAndPrograms) {
  SKIP_WITHOUT_LAN();
  auto lan = makeLan({"alpha"});
  ASSERT_TRUE(lan);
  const std::string netns = lan->pc("alpha").netns;
  const std::string folder = lan->workFolder();
  auto process = lan->start("alpha", {"sleep", "60"}, {}, "");
  ASSERT_TRUE(process);
  EXPECT_TRUE(std::filesystem::exists("/run/netns/" + netns));
  EXPECT_TRUE(std::filesystem::exists("/etc/netns/" + netns + "/hosts"));
  lan.reset();
  int status = 0;
  EXPECT_TRUE(process->waitForExit(5s, status));  // killed with its namespace
  EXPECT_FALSE(std::filesystem::exists("/run/netns/" + netns));
  EXPECT_FALSE(std::filesystem::exists("/etc/netns/" + netns));
  EXPECT_FALSE(std::filesystem::exists(folder));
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
