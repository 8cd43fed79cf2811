#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "collectors.h"
#include "system_facts.h"
#include "testing/fixture_tree.h"
#include "testing/case_names.h"

namespace quorix::hardware {
namespace {

using testing::PrintTo;

using testing::FixtureTree;
using testing::shown;

TEST(ComputerUser, NamesFromHostServices) {
  FixtureTree tree;
  ComputerUserDetails details{};
  EXPECT_NE(collectComputerUser(tree.root(), &details), 0);
  EXPECT_EQ(shown(details.computerName), "pc-fixture");
  EXPECT_EQ(shown(details.userName), "alice");
  releaseComputerUser(&details);
  EXPECT_EQ(details.computerName, nullptr);
  EXPECT_EQ(details.userName, nullptr);
  releaseComputerUser(&details);
}

TEST(ComputerUser, LongLinuxNamesAreKeptWhole) {
  FixtureTree tree;
  const std::string host(64, 'h');  // the longest Linux host name
  const std::string user = "a-rather-long-login-name-of-some-forty-chars";
  tree.services.host = host;
  tree.services.user = user;
  ComputerUserDetails details{};
  EXPECT_NE(collectComputerUser(tree.root(), &details), 0);
  EXPECT_EQ(shown(details.computerName), host);
  EXPECT_EQ(shown(details.userName), user);
  releaseComputerUser(&details);
}

TEST(ComputerUser, UnknownUserGivesEmptyNameAndZero) {
  FixtureTree tree;
  tree.services.user.reset();
  tree.services.host.reset();
  ComputerUserDetails details{};
  EXPECT_EQ(collectComputerUser(tree.root(), &details), 0);
  EXPECT_EQ(shown(details.computerName), "");
  EXPECT_EQ(shown(details.userName), "");
  releaseComputerUser(&details);
}

TEST(ComputerUser, AllocationFailureLeavesWhatWasFilled) {
  FixtureTree tree;
  ComputerUserDetails details{};
  {
    const testing::FailingAllocations failing(1);
    EXPECT_EQ(collectComputerUser(tree.root(), &details), 0);
  }
  EXPECT_EQ(shown(details.computerName), "pc-fixture");
  EXPECT_EQ(details.userName, nullptr);
  releaseComputerUser(&details);
}

struct AddressCase {
  const char* name;
  bool hostKnown;
  bool resolves;
  const char* expected;
};

class IpAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(IpAddressTest, DottedFirstAddressOrEmpty) {
  FixtureTree tree;
  if (!GetParam().hostKnown) tree.services.host.reset();
  if (GetParam().resolves) tree.services.addresses["pc-fixture"] = {{192, 168, 255, 201}};
  char buffer[20];
  std::memset(buffer, 'x', sizeof buffer);
  collectIpAddress(tree.root(), buffer);
  EXPECT_EQ(std::string(buffer), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Hosts, IpAddressTest,
                         ::testing::Values(AddressCase{"Resolves", true, true, "192.168.255.201"},
                                           AddressCase{"DoesNotResolve", true, false, ""},
                                           AddressCase{"NoHostName", false, true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ChoiceCase {
  const char* name;
  std::vector<IPv4Address> resolved;
  std::vector<IPv4Address> interfaces;
  const char* expected;
  bool interfacesAsked;  // only when the name gives nothing but loopback
};

class HostAddressChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(HostAddressChoiceTest, LoopbackOnlyAsTheLastResort) {
  FixtureTree tree;
  tree.services.addresses["pc-fixture"] = GetParam().resolved;
  tree.services.interfaces = GetParam().interfaces;
  char buffer[20] = {};
  collectIpAddress(tree.root(), buffer);
  EXPECT_EQ(std::string(buffer), GetParam().expected);
  EXPECT_EQ(tree.services.interfaceQuestions > 0, GetParam().interfacesAsked);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, HostAddressChoiceTest,
    ::testing::Values(
        ChoiceCase{"FirstOfSeveral", {{10, 0, 0, 5}, {10, 0, 0, 6}}, {{10, 0, 0, 9}}, "10.0.0.5", false},
        ChoiceCase{"LoopbackPassedOver", {{127, 0, 1, 1}, {192, 168, 1, 20}}, {{10, 0, 0, 9}}, "192.168.1.20",
                   false},
        // Debian's hosts file: the name on 127.0.1.1 only; the LAN address
        // comes from the interfaces.
        ChoiceCase{"DebianHostsFile", {{127, 0, 1, 1}}, {{127, 0, 0, 1}, {192, 168, 1, 20}},
                   "192.168.1.20", true},
        ChoiceCase{"OnlyLoopbackAnywhere", {{127, 0, 1, 1}}, {{127, 0, 0, 1}}, "127.0.1.1", true},
        ChoiceCase{"NameDoesNotResolve", {}, {{192, 168, 1, 20}}, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IpAddress, LongHostNameStillResolves) {
  FixtureTree tree;
  const std::string host = "workstation-in-the-accounting-department.example";
  tree.services.host = host;
  tree.services.addresses[host] = {{10, 0, 0, 7}};
  char buffer[20] = {};
  collectIpAddress(tree.root(), buffer);
  EXPECT_EQ(std::string(buffer), "10.0.0.7");
}

struct UpTimeCase {
  const char* name;
  std::uint64_t seconds;
  const char* expected;
};

class UpTimeFormatTest : public ::testing::TestWithParam<UpTimeCase> {};

TEST_P(UpTimeFormatTest, TwoCharacterFields) {
  EXPECT_EQ(formatUpTime(GetParam().seconds), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Durations, UpTimeFormatTest,
    ::testing::Values(
        UpTimeCase{"JustBooted", 59, " 0 Days,  0 Hours,  0 Minutes"},
        UpTimeCase{"ThreeDaysFourHoursFiveMinutes", 3 * 86400 + 4 * 3600 + 5 * 60 + 59,
                   " 3 Days,  4 Hours,  5 Minutes"},
        UpTimeCase{"TwoDigitFields", 12 * 86400 + 23 * 3600 + 59 * 60, "12 Days, 23 Hours, 59 Minutes"},
        // Beyond the 49.7 days of a 32-bit millisecond counter: no wrap.
        UpTimeCase{"SixtyDays", 60ull * 86400 + 3600, "60 Days,  1 Hours,  0 Minutes"},
        UpTimeCase{"ThreeYears", 1096ull * 86400, "1096 Days,  0 Hours,  0 Minutes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpTime, ReadFromProcUptime) {
  FixtureTree tree;
  tree.write("/proc/uptime", "5443200.91 20230013.12\n");  // 63 days
  char* upTime = nullptr;
  collectSystemUpTime(tree.root(), &upTime);
  EXPECT_EQ(shown(upTime), "63 Days,  0 Hours,  0 Minutes");
  releaseSystemUpTime(&upTime);
  EXPECT_EQ(upTime, nullptr);
  releaseSystemUpTime(&upTime);
}

TEST(UpTime, UnreadableGivesEmptyText) {
  FixtureTree tree;
  tree.write("/proc/uptime", "garbage\n");
  char* upTime = nullptr;
  collectSystemUpTime(tree.root(), &upTime);
  EXPECT_EQ(shown(upTime), "");
  releaseSystemUpTime(&upTime);
}

TEST(UpTime, AllocationFailureLeavesNull) {
  FixtureTree tree;
  tree.write("/proc/uptime", "100.00 50.00\n");
  char* upTime = reinterpret_cast<char*>(&tree);
  {
    const testing::FailingAllocations failing(0);
    collectSystemUpTime(tree.root(), &upTime);
  }
  EXPECT_EQ(upTime, nullptr);
}

}  // namespace
}  // namespace quorix::hardware
