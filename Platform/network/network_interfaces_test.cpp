#include "Platform/network/network_interfaces.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorix::platform {
namespace {

TEST(NetworkInterfaces, LoopbackIsListedUpAndMarked) {
  std::vector<InterfaceAddress> interfaces;
  ASSERT_TRUE(listInterfaceAddresses(interfaces).ok());
  const auto loopback = std::find_if(interfaces.begin(), interfaces.end(),
                                     [](const InterfaceAddress& a) { return a.address == kLoopbackAddress; });
  ASSERT_NE(loopback, interfaces.end());
  EXPECT_TRUE(loopback->up);
  EXPECT_TRUE(loopback->loopback);
  EXPECT_EQ(loopback->mask, 0xFF000000u);
}

TEST(NetworkInterfaces, TheNeighbourTableStartsWithItsTitles) {
  std::string table;
  ASSERT_TRUE(readNeighbourTable(table).ok());
  EXPECT_EQ(table.rfind("IP address", 0), 0u) << table;
}

}  // namespace
}  // namespace quorix::platform
