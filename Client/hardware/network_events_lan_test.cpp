// The network watch on real kernel notices: a PC of the simulated LAN has a
// network namespace of its own, and the kernel tells of its interfaces and
// addresses to the sockets made in that namespace alone, so the test
// changes the PC's network without touching the machine's, and no change of
// another test or of the machine reaches the watch.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "network_events.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/testing/eventually.h"

namespace quorix::hardware {
namespace {

using namespace std::chrono_literals;

class NetworkChangeWatchOnLan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    lan_ = lan::SimulatedLan::create({"watcher", "neighbour"}, why);
    ASSERT_TRUE(lan_) << why;
    // The socket belongs to the namespace of the thread that opens it: the
    // first question opens it in the PC's.
    watch_ = std::make_unique<NetworkChangeWatch>();
    opened_ = lan_->runIn("watcher", [&] { return watch_->generation(); });
  }

  // Runs `ip` in the PC's namespace; true when it succeeded.
  bool ip(const std::string& pc, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"ip", "-n", lan_->pc(pc).netns});
    std::string output;
    const bool ran = lan::runCommand(arguments, &output) == 0;
    EXPECT_TRUE(ran) << output;
    return ran;
  }

  std::unique_ptr<lan::SimulatedLan> lan_;
  std::unique_ptr<NetworkChangeWatch> watch_;
  std::optional<std::uint64_t> opened_;
};

TEST_F(NetworkChangeWatchOnLan, MovesOnForAnAddressOrAnInterfaceChangedAndStaysWithoutOne) {
  ASSERT_EQ(opened_, 0u);
  EXPECT_EQ(watch_->generation(), 0u);
  EXPECT_EQ(watch_->generation(), 0u);

  // Another PC's change is not this PC's.
  ASSERT_TRUE(ip("neighbour", {"address", "add", "198.18.0.201/24", "dev", "eth0"}));
  EXPECT_EQ(watch_->generation(), 0u);

  ASSERT_TRUE(ip("watcher", {"address", "add", "198.18.0.200/24", "dev", "eth0"}));
  std::optional<std::uint64_t> seen;
  EXPECT_TRUE(quorix::testing::eventually([&] { return (seen = watch_->generation()) != 0u; }, 10s));
  // The notices of that one change are taken: asked again, the count stays.
  EXPECT_EQ(watch_->generation(), seen);
  EXPECT_EQ(watch_->generation(), seen);

  ASSERT_TRUE(ip("watcher", {"address", "del", "198.18.0.200/24", "dev", "eth0"}));
  EXPECT_TRUE(quorix::testing::eventually([&] { return watch_->generation() != seen; }, 10s));
  seen = watch_->generation();

  ASSERT_TRUE(ip("watcher", {"link", "set", "eth0", "down"}));
  EXPECT_TRUE(quorix::testing::eventually([&] { return watch_->generation() != seen; }, 10s));
}

}  // namespace
}  // namespace quorix::hardware
