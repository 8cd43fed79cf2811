#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "collectors.h"
#include "system_facts.h"
#include "testing/fixture_tree.h"

namespace quorix::hardware {
namespace {

using testing::FixtureTree;

// Packages in every state dpkg records, fields in the usual order and not,
// continuation lines, a package installed for two architectures.
const char* kStatus =
    "Package: zsh\n"
    "Status: install ok installed\n"
    "Priority: optional\n"
    "Description: shell with lots of features\n"
    " Zsh is a UNIX command interpreter (shell) usable as an\n"
    " Package: not-a-package\n"
    "\n"
    "Package: removed-tool\n"
    "Status: deinstall ok config-files\n"
    "\n"
    "Package: broken-upgrade\n"
    "Status: install reinstreq half-installed\n"
    "\n"
    "Package: unpacked-only\n"
    "Status: install ok unpacked\n"
    "\n"
    "Package: half-configured\n"
    "Status: install ok half-configured\n"
    "\n"
    "Package: never-installed\n"
    "Status: purge ok not-installed\n"
    "\n"
    "Status: install ok installed\n"
    "Package: Bash\n"
    "\n"
    "Package: libc6\n"
    "Status: install ok installed\n"
    "Architecture: amd64\n"
    "\n"
    "Package: awaiting\n"
    "Status: install ok triggers-awaited\n"
    "\n"
    "Package: libc6\n"
    "Status: install ok installed\n"
    "Architecture: i386\n"
    "\n"
    "\n"
    "Package: apt\n"
    "Status: hold ok triggers-pending\n"
    "Package: no-status-means-not-installed\n";

std::vector<std::string> walkSoftware(const SoftwareNode* head) {
  std::vector<std::string> names;
  for (const SoftwareNode* n = head; n != nullptr; n = n->next) names.emplace_back(n->name);
  return names;
}

TEST(Software, InstalledPackagesOnlyInFileOrder) {
  FixtureTree tree;
  tree.write("/var/lib/dpkg/status", kStatus);
  EXPECT_EQ(readInstalledPackages(tree.root()),
            (std::vector<std::string>{"zsh", "Bash", "libc6", "awaiting", "libc6", "apt"}));
}

TEST(Software, ListIsSortedIgnoringCase) {
  FixtureTree tree;
  tree.write("/var/lib/dpkg/status", kStatus);
  SoftwareNode* head = nullptr;
  collectSoftwareInfo(tree.root(), &head);
  EXPECT_EQ(walkSoftware(head), (std::vector<std::string>{"apt", "awaiting", "Bash", "libc6", "libc6", "zsh"}));
  releaseSoftwareInfo(&head);
  EXPECT_EQ(head, nullptr);
  releaseSoftwareInfo(&head);
}

TEST(Software, CarriageReturnLineEnds) {
  FixtureTree tree;
  tree.write("/var/lib/dpkg/status", "Package: vim\r\nStatus: install ok installed\r\n\r\n");
  EXPECT_EQ(readInstalledPackages(tree.root()), std::vector<std::string>{"vim"});
}

TEST(Software, NoStatusFileGivesNullHead) {
  FixtureTree tree;
  SoftwareNode* head = reinterpret_cast<SoftwareNode*>(&tree);
  collectSoftwareInfo(tree.root(), &head);
  EXPECT_EQ(head, nullptr);
}

TEST(Software, ThousandsOfPackages) {
  FixtureTree tree;
  std::string status;
  for (int i = 2999; i >= 0; --i) {
    status += "Package: pkg" + std::to_string(i) + "\nStatus: install ok installed\n\n";
  }
  tree.write("/var/lib/dpkg/status", status);
  SoftwareNode* head = nullptr;
  collectSoftwareInfo(tree.root(), &head);
  const std::vector<std::string> names = walkSoftware(head);
  ASSERT_EQ(names.size(), 3000u);
  EXPECT_EQ(names.front(), "pkg0");
  EXPECT_EQ(names[1], "pkg1");
  EXPECT_EQ(names[2], "pkg10");
  EXPECT_EQ(names.back(), "pkg999");
  releaseSoftwareInfo(&head);
}

// The package list is read again only when the status file changes: a
// file of the same size, written in place and given its old time back
// (what no package manager does), is still listed from memory, which shows
// that an unchanged file is not read at all; every other change is seen at
// the next collection.
TEST(Software, TheListIsReadAgainOnlyWhenTheStatusFileChanges) {
  const std::string before = "Package: vim\nStatus: install ok installed\n\n";
  const std::string sameSize = "Package: vi1\nStatus: install ok installed\n\n";
  const std::string longer = "Package: emacs\nStatus: install ok installed\n\n";
  enum class Change { RewrittenWithItsOldTime, RewrittenLater, Longer, ReplacedByRename };
  struct Case {
    const char* name;
    Change change;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"rewritten in place, its old time given back", Change::RewrittenWithItsOldTime, {"vim"}},
      {"rewritten in place a second later", Change::RewrittenLater, {"vi1"}},
      {"grown", Change::Longer, {"emacs"}},
      {"replaced by a rename, its old time given", Change::ReplacedByRename, {"vi1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureTree tree;
    tree.write("/var/lib/dpkg/status", before);
    const std::filesystem::path status = tree.directory() + "/var/lib/dpkg/status";
    const auto written = std::filesystem::last_write_time(status);
    SoftwareNode* head = nullptr;
    collectSoftwareInfo(tree.root(), &head);
    EXPECT_EQ(walkSoftware(head), std::vector<std::string>{"vim"});
    releaseSoftwareInfo(&head);

    switch (c.change) {
      case Change::RewrittenWithItsOldTime:
        tree.write("/var/lib/dpkg/status", sameSize);
        std::filesystem::last_write_time(status, written);
        break;
      case Change::RewrittenLater:
        tree.write("/var/lib/dpkg/status", sameSize);
        std::filesystem::last_write_time(status, written + std::chrono::seconds(1));
        break;
      case Change::Longer: tree.write("/var/lib/dpkg/status", longer); break;
      case Change::ReplacedByRename:
        tree.write("/var/lib/dpkg/status-new", sameSize);
        std::filesystem::last_write_time(status.string() + "-new", written);
        std::filesystem::rename(status.string() + "-new", status);
        break;
    }
    collectSoftwareInfo(tree.root(), &head);
    EXPECT_EQ(walkSoftware(head), c.listed);
    releaseSoftwareInfo(&head);
  }
}

TEST(Software, AStatusFileThatGoesAwayListsNothing) {
  FixtureTree tree;
  tree.write("/var/lib/dpkg/status", kStatus);
  EXPECT_EQ(installedPackagesSorted(tree.root())->size(), 6u);
  std::filesystem::remove(tree.directory() + "/var/lib/dpkg/status");
  EXPECT_EQ(*installedPackagesSorted(tree.root()), std::vector<std::string>{});
}

class SoftwareAllocationTest : public ::testing::TestWithParam<long> {};

TEST_P(SoftwareAllocationTest, FailureStoresNothing) {
  FixtureTree tree;
  tree.write("/var/lib/dpkg/status", kStatus);
  SoftwareNode* head = nullptr;
  {
    const testing::FailingAllocations failing(GetParam());
    collectSoftwareInfo(tree.root(), &head);
  }
  EXPECT_EQ(head, nullptr);
}

INSTANTIATE_TEST_SUITE_P(EachAllocation, SoftwareAllocationTest, ::testing::Values(0L, 1L, 2L, 11L));

}  // namespace
}  // namespace quorix::hardware
