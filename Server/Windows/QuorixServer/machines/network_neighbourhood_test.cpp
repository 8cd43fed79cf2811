#include "Server/Windows/QuorixServer/machines/network_neighbourhood.h"

#include <gtest/gtest.h>

namespace quorix::server {
namespace {

constexpr std::uint32_t kLan = 0xC6120000;    // 198.18.0.0
constexpr std::uint32_t kMask24 = 0xFFFFFF00;

TEST(NetworkNeighbourhood, NeighbourTableGivesCompleteEntriesOnly) {
  const std::string table =
      "IP address       HW type     Flags       HW address            Mask     Device\n"
      "198.18.0.11      0x1         0x2         aa:bb:cc:00:00:11     *        eth0\n"
      "198.18.0.12      0x1         0x0         00:00:00:00:00:00     *        eth0\n"
      "198.18.0.13      0x1         0x6         aa:bb:cc:00:00:13     *        eth0\n"
      "not-an-address   0x1         0x2         aa:bb:cc:00:00:14     *        eth0\n"
      "198.18.0.15      0x1         zz          aa:bb:cc:00:00:15     *        eth0\n"
      "\n";
  EXPECT_EQ(parseNeighbourTable(table), (std::vector<std::uint32_t>{kLan + 11, kLan + 13}));
  EXPECT_TRUE(parseNeighbourTable("").empty());
  EXPECT_TRUE(parseNeighbourTable("IP address HW type Flags\n").empty());
}

TEST(NetworkNeighbourhood, OnlyNamesInOwnSubnetsOnceEachInOrder) {
  const std::vector<Subnet> subnets = {{kLan + 10, kMask24}, {0x0A000001, 0xFF000000}};
  EXPECT_TRUE(inSubnets(kLan + 200, subnets));
  EXPECT_TRUE(inSubnets(0x0A123456, subnets));
  EXPECT_FALSE(inSubnets(0x7F000001, subnets));
  EXPECT_FALSE(inSubnets(kLan + 256, subnets));
  EXPECT_FALSE(inSubnets(kLan, {}));

  const std::vector<NamedAddress> named = {
      {0x7F000001, "localhost"},
      {kLan + 12, "PC2.office.example"},
      {kLan + 11, "pc1"},
      {0x0A000005, "far"},
      {kLan + 12, "pc2"},          // the same machine again, another case
      {0xC0A80001, "elsewhere"},   // another network
      {kLan + 13, ".hidden"},      // nothing before the first "."
  };
  const std::vector<NetworkResource> machines = machinesInSubnets(named, subnets);
  std::vector<std::string> names;
  for (const NetworkResource& machine : machines) {
    EXPECT_EQ(machine.kind, NetworkResource::Kind::Server);
    names.push_back(machine.remoteName);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"PC2", "pc1", "far"}));
}

TEST(NetworkNeighbourhood, OwnSubnetsLeaveLoopbackOut) {
  for (const Subnet& subnet : ownSubnets()) EXPECT_NE(subnet.address >> 24, 127u);
}

}  // namespace
}  // namespace quorix::server
