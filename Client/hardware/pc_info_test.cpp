#include <gtest/gtest.h>

#include <string>

#include "collectors.h"
#include "testing/fixture_tree.h"

namespace quorix::hardware {
namespace {

using testing::FixtureTree;
using testing::shown;

TEST(PcInfo, EveryFactInOneRecord) {
  FixtureTree tree;
  tree.write("/proc/cpuinfo",
             "processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu family\t: 25\nmodel\t\t: 17\n"
             "stepping\t: 1\n\nprocessor\t: 1\n");
  tree.write("/proc/meminfo", "MemTotal: 3915776 kB\n");
  tree.write("/etc/os-release", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n");
  tree.write("/etc/machine-id", "abc123\n");
  tree.services.addresses["pc-fixture"] = {{10, 1, 2, 3}};
  PcInfo info{};
  EXPECT_EQ(collectPcInfo(tree.root(), &info), 1);
  EXPECT_EQ(shown(info.processorIdentifier), "x86 Family 25 Model 17 Stepping 1");
  EXPECT_EQ(shown(info.processorSpeed), "2400 MHz");
  EXPECT_EQ(shown(info.processorVendor), "AuthenticAMD");
  EXPECT_EQ(info.numberOfProcessors, 2u);
  EXPECT_EQ(info.memoryMB, 4096.0f);
  EXPECT_EQ(shown(info.windowsName), "Debian GNU/Linux 12");
  EXPECT_EQ(info.majorVersion, 6u);
  EXPECT_EQ(info.minorVersion, 1u);
  EXPECT_EQ(info.buildNumber, 0u);
  EXPECT_EQ(shown(info.servicePack), "6.1.0-18-amd64");
  EXPECT_EQ(shown(info.ProductId), "abc123");
  EXPECT_EQ(shown(info.ProductKey), "");
  EXPECT_EQ(shown(info.RegisteredOrganization), "");
  EXPECT_EQ(shown(info.RegisteredOwner), "");
  EXPECT_EQ(shown(info.ipAddress), "10.1.2.3");
  EXPECT_EQ(shown(info.computerName), "pc-fixture");
  EXPECT_EQ(shown(info.userName), "alice");
  releasePcInfo(&info);
  EXPECT_EQ(info.processorIdentifier, nullptr);
  EXPECT_EQ(info.userName, nullptr);
  releasePcInfo(&info);
}

TEST(PcInfo, MissingTextsAreCopiedAsEmpty) {
  FixtureTree tree;  // no cpuinfo, no machine id
  PcInfo info{};
  EXPECT_EQ(collectPcInfo(tree.root(), &info), 1);
  EXPECT_EQ(shown(info.processorIdentifier), "");
  EXPECT_EQ(shown(info.processorVendor), "");
  EXPECT_EQ(shown(info.ProductId), "");
  EXPECT_EQ(shown(info.ipAddress), "");
  releasePcInfo(&info);
}

class PcInfoAllocationTest : public ::testing::TestWithParam<long> {};

TEST_P(PcInfoAllocationTest, FailureIsReported) {
  FixtureTree tree;
  tree.write("/etc/machine-id", "abc123\n");
  PcInfo info{};
  int result = 0;
  {
    const testing::FailingAllocations failing(GetParam());
    result = collectPcInfo(tree.root(), &info);
  }
  EXPECT_EQ(result, 0);
  releasePcInfo(&info);  // releases whatever was copied
}

// Inside the processor record, inside the registration, and in the copies.
INSTANTIATE_TEST_SUITE_P(EachStage, PcInfoAllocationTest,
                         ::testing::Values(0L, 3L, 5L, 9L, 12L, 18L));

}  // namespace
}  // namespace quorix::hardware
