#include "Platform/network/host_names.h"

#include <gtest/gtest.h>

#include <algorithm>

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

TEST(HostNames, AComputerNameIsTheFirstLabelOfAtMostFifteenCharacters) {
  const struct {
    const char* host;
    const char* computer;
  } cases[] = {
      {"pc1", "pc1"},
      {"pc1.office.example", "pc1"},
      {"Reception", "Reception"},
      {"fifteen-letters", "fifteen-letters"},
      {"sixteen-letters1.lan", "sixteen-letters"},
      {".lan", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(computerNameOf(c.host), c.computer);
  }
  std::string host, computer;
  ASSERT_TRUE(localHostName(host).ok());
  ASSERT_TRUE(localComputerName(computer).ok());
  EXPECT_EQ(computer, computerNameOf(host));
}

TEST(HostNames, TheHostsDatabaseNamesLoopback) {
  const std::vector<HostsDatabaseEntry> entries = listHostsDatabase();
  const bool found = std::any_of(entries.begin(), entries.end(), [](const HostsDatabaseEntry& e) {
    return e.address == kLoopbackAddress && !e.name.empty();
  });
  EXPECT_TRUE(found);
  // A second walk starts again from the top.
  EXPECT_EQ(listHostsDatabase().size(), entries.size());
}

}  // namespace
}  // namespace quorix::platform
