#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "collectors.h"
#include "real_host_services.h"
#include "system_facts.h"
#include "testing/fixture_tree.h"
#include "testing/case_names.h"

namespace quorix::hardware {
namespace {

using testing::PrintTo;

using testing::FixtureTree;
using testing::shown;

struct NameCase {
  const char* name;
  const char* osRelease;  // null: no /etc/os-release
  const char* usrLibOsRelease;
  const char* expected;
};

class OsNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(OsNameTest, FullestNameThatFits) {
  FixtureTree tree;
  if (GetParam().osRelease != nullptr) tree.write("/etc/os-release", GetParam().osRelease);
  if (GetParam().usrLibOsRelease != nullptr) {
    tree.write("/usr/lib/os-release", GetParam().usrLibOsRelease);
  }
  EXPECT_EQ(readOsFacts(tree.root()).name, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OsNameTest,
    ::testing::Values(
        NameCase{"PrettyNameTooLong",
                 "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                 "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\nID=debian\n",
                 nullptr, "Debian GNU/Linux 12"},
        NameCase{"PrettyNameFits", "NAME=\"Ubuntu\"\nVERSION_ID=\"22.04\"\nPRETTY_NAME=\"Ubuntu 22.04.3 LTS\"\n",
                 nullptr, "Ubuntu 22.04.3 LTS"},
        NameCase{"LongNameCut",
                 "NAME='Extremely Long Distribution Name Linux'\nVERSION_ID=1\n", nullptr,
                 "Extremely Long Distribut"},
        NameCase{"NameOnly", "# a comment\nNAME=Alpine\n", nullptr, "Alpine"},
        NameCase{"EscapedQuote", "NAME=\"My \\\"Own\\\" OS\"\n", nullptr, "My \"Own\" OS"},
        NameCase{"UsrLibFallback", nullptr, "NAME=\"Fedora Linux\"\nVERSION_ID=39\n", "Fedora Linux 39"},
        NameCase{"NoFile", nullptr, nullptr, "Linux"}),
    [](const auto& info) { return std::string(info.param.name); });

struct KernelCase {
  const char* name;
  const char* release;  // null: uname fails
  std::uint32_t major, minor, build;
  const char* servicePack;
};

class KernelVersionTest : public ::testing::TestWithParam<KernelCase> {};

TEST_P(KernelVersionTest, NumbersAndReleaseText) {
  FixtureTree tree;
  if (GetParam().release == nullptr) {
    tree.services.release.reset();
  } else {
    tree.services.release = GetParam().release;
  }
  const OsFacts facts = readOsFacts(tree.root());
  EXPECT_EQ(facts.major, GetParam().major);
  EXPECT_EQ(facts.minor, GetParam().minor);
  EXPECT_EQ(facts.build, GetParam().build);
  EXPECT_EQ(facts.servicePack, GetParam().servicePack);
}

INSTANTIATE_TEST_SUITE_P(
    Releases, KernelVersionTest,
    ::testing::Values(KernelCase{"Debian", "6.1.0-18-amd64", 6, 1, 0, "6.1.0-18-amd64"},
                      KernelCase{"ThreeNumbers", "6.18.44-fc-v1607", 6, 18, 44, "6.18.44-fc-v1607"},
                      KernelCase{"TwoNumbers", "5.15", 5, 15, 0, "5.15"},
                      KernelCase{"NoNumbers", "custom", 0, 0, 0, "custom"},
                      KernelCase{"UnameFails", nullptr, 0, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OsDetails, LongReleaseTextIsCutTo127Characters) {
  FixtureTree tree;
  tree.services.release = "5.10.0-" + std::string(200, 'x');
  WindowsDetails details{};
  tree.write("/etc/machine-id", "0123456789abcdef0123456789abcdef\n");
  EXPECT_EQ(collectWindowsDetails(tree.root(), &details), 0);
  EXPECT_EQ(std::string(details.servicePack).size(), 127u);
  releaseWindowsDetails(&details);
}

TEST(OsDetails, RegistrationFromMachineId) {
  FixtureTree tree;
  tree.write("/etc/os-release", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n");
  tree.write("/etc/machine-id", "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
  WindowsDetails details{};
  EXPECT_EQ(collectWindowsDetails(tree.root(), &details), 0);
  EXPECT_EQ(std::string(details.name), "Debian GNU/Linux 12");
  EXPECT_EQ(details.majorVersion, 6u);
  EXPECT_EQ(details.minorVersion, 1u);
  EXPECT_EQ(details.buildNumber, 0u);
  EXPECT_EQ(std::string(details.servicePack), "6.1.0-18-amd64");
  EXPECT_EQ(shown(details.ProductId), "3d1219c7c4c5404aaa1f6d2a48adfda4");
  EXPECT_EQ(shown(details.ProductKey), "");
  EXPECT_EQ(shown(details.RegisteredOrganization), "");
  EXPECT_EQ(shown(details.RegisteredOwner), "");
  releaseWindowsDetails(&details);
  EXPECT_EQ(details.ProductId, nullptr);
  EXPECT_EQ(details.ProductKey, nullptr);
  EXPECT_EQ(details.RegisteredOrganization, nullptr);
  EXPECT_EQ(details.RegisteredOwner, nullptr);
  releaseWindowsDetails(&details);  // releases nothing the second time
}

TEST(OsDetails, DbusMachineIdIsTheFallback) {
  FixtureTree tree;
  tree.write("/var/lib/dbus/machine-id", "feedface\n");
  WindowsDetails details{};
  EXPECT_EQ(collectWindowsDetails(tree.root(), &details), 0);
  EXPECT_EQ(shown(details.ProductId), "feedface");
  releaseWindowsDetails(&details);
}

TEST(OsDetails, MissingRegistrationIsReportedAndLeavesNulls) {
  FixtureTree tree;
  WindowsDetails details{};
  EXPECT_EQ(collectWindowsDetails(tree.root(), &details), ENOENT);
  EXPECT_EQ(details.ProductId, nullptr);
  EXPECT_EQ(details.RegisteredOwner, nullptr);
  EXPECT_EQ(std::string(details.name), "Linux");  // the version part is still filled
  EXPECT_EQ(details.majorVersion, 6u);
}

class OsAllocationTest : public ::testing::TestWithParam<long> {};

TEST_P(OsAllocationTest, FailureIsReportedNotSuccess) {
  FixtureTree tree;
  tree.write("/etc/machine-id", "0123\n");
  WindowsDetails details{};
  int result = 0;
  {
    const testing::FailingAllocations failing(GetParam());
    result = collectWindowsDetails(tree.root(), &details);
  }
  EXPECT_EQ(result, ENOMEM);
  EXPECT_EQ(details.ProductId != nullptr, GetParam() >= 1);
  EXPECT_EQ(details.RegisteredOwner, nullptr);
  releaseWindowsDetails(&details);
}

INSTANTIATE_TEST_SUITE_P(EachString, OsAllocationTest, ::testing::Values(0L, 1L, 2L, 3L));

// The running kernel cannot change under a process: every record of the
// running system asks it once per run, however many polls collect one.
TEST(OsDetails, TheRunningKernelIsAskedOncePerRun) {
  std::string releases[3];
  for (std::string& release : releases) {
    WindowsDetails details{};
    collectWindowsDetails(SystemRoot::real(), &details);
    release = details.servicePack;
    releaseWindowsDetails(&details);
  }
  EXPECT_FALSE(releases[0].empty());
  EXPECT_EQ(releases[1], releases[0]);
  EXPECT_EQ(releases[2], releases[0]);
  EXPECT_EQ(realKernelReleaseQuestions(), 1u);
}

}  // namespace
}  // namespace quorix::hardware
