// The device watch on real kernel events: a PC of the simulated LAN has a
// network namespace of its own, and the kernel tells of a network device
// made or removed there to the watches made in that namespace alone, so the
// test makes its own events without touching the machine's devices, and no
// event of another test or of the machine reaches its watch.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "device_events.h"
#include "Platform/lan/lan_harness.h"
#include "Platform/testing/eventually.h"

namespace quorix::hardware {
namespace {

using namespace std::chrono_literals;

class DeviceEventWatchOnLan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = lan::SimulatedLan::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    std::string why;
    lan_ = lan::SimulatedLan::create({"watcher"}, why);
    ASSERT_TRUE(lan_) << why;
    // The monitors belong to the namespace of the thread that opens them:
    // the first question opens them in the PC's.
    watch_ = std::make_unique<DeviceEventWatch>(std::vector<std::string>{"net"});
    opened_ = lan_->runIn("watcher", [&] { return watch_->generation(); });
  }

  // Runs `ip` on the PC's namespace; true when it succeeded.
  bool ip(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"ip", "-n", lan_->pc("watcher").netns});
    std::string output;
    const bool ran = lan::runCommand(arguments, &output) == 0;
    EXPECT_TRUE(ran) << output;
    return ran;
  }

  std::unique_ptr<lan::SimulatedLan> lan_;
  std::unique_ptr<DeviceEventWatch> watch_;
  std::optional<std::uint64_t> opened_;
};

TEST_F(DeviceEventWatchOnLan, MovesOnForADeviceMadeOrRemovedAndStaysWithoutOne) {
  ASSERT_EQ(opened_, 0u);
  EXPECT_EQ(watch_->generation(), 0u);
  EXPECT_EQ(watch_->generation(), 0u);

  ASSERT_TRUE(ip({"link", "add", "qxw0", "type", "veth", "peer", "name", "qxw1"}));
  std::optional<std::uint64_t> seen;
  EXPECT_TRUE(quorix::testing::eventually([&] { return (seen = watch_->generation()) != 0u; }, 10s));
  // The events of that one change are taken: asked again, the count stays.
  EXPECT_EQ(watch_->generation(), seen);
  EXPECT_EQ(watch_->generation(), seen);

  ASSERT_TRUE(ip({"link", "del", "qxw0"}));
  EXPECT_TRUE(quorix::testing::eventually([&] { return watch_->generation() != seen; }, 10s));
}

// Events of subsystems the watch does not follow are passed over.
TEST_F(DeviceEventWatchOnLan, OtherSubsystemsAreNoChange) {
  ASSERT_EQ(opened_, 0u);
  DeviceEventWatch buses({"pci", "usb"});
  ASSERT_EQ(lan_->runIn("watcher", [&] { return buses.generation(); }), 0u);
  ASSERT_TRUE(ip({"link", "add", "qxw0", "type", "veth", "peer", "name", "qxw1"}));
  // The net watch of the same namespace seeing the events shows they came.
  EXPECT_TRUE(quorix::testing::eventually([&] { return watch_->generation() != 0u; }, 10s));
  EXPECT_EQ(buses.generation(), 0u);
}

}  // namespace
}  // namespace quorix::hardware
