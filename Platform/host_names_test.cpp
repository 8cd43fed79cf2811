#include "Platform/host_names.h"

#include <gtest/gtest.h>

namespace quorix::platform {
namespace {

TEST(HostNames, LocalhostResolvesToLoopbackAndBack) {
  std::uint32_t address = 0;
  ASSERT_TRUE(resolveFirstIpv4("localhost", address).ok());
  EXPECT_EQ(address, kLoopbackAddress);
  HostEntry entry;
  ASSERT_TRUE(lookUpHostByAddress(kLoopbackAddress, entry).ok());
  EXPECT_FALSE(entry.name.empty());
  ASSERT_FALSE(entry.addresses.empty());
  EXPECT_EQ(entry.addresses.front(), kLoopbackAddress);
}

TEST(HostNames, DottedNamesResolveWithoutALookUp) {
  std::vector<std::uint32_t> addresses;
  ASSERT_TRUE(resolveIpv4Addresses("198.18.0.10", addresses).ok());
  EXPECT_EQ(addresses, std::vector<std::uint32_t>{0xC612000A});
}

TEST(HostNames, AnEmptyNameIsNotFound) {
  std::uint32_t address = 7;
  EXPECT_EQ(resolveFirstIpv4("", address).code, LookupCode::NotFound);
  EXPECT_EQ(address, 7u);
}

TEST(HostNames, ThisMachineHasAName) {
  std::string name;
  ASSERT_TRUE(localHostName(name).ok());
  EXPECT_FALSE(name.empty());
}

}  // namespace
}  // namespace quorix::platform
