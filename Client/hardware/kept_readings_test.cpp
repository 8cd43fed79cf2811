// What the inventory keeps between collections, and what makes it read
// again. Each row changes the fixture PC the way a real change would and
// checks that the next collection does not see it until the event that
// tells of it (a device event, a mount, a file's new stamp), and sees it at
// the first collection after that event: so a kept value is never read
// again without a change, and never kept past one.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "collectors.h"
#include "system_facts.h"
#include "testing/case_names.h"
#include "testing/fixture_tree.h"

namespace quorix::hardware {
namespace {

using testing::FixtureTree;
using testing::PrintTo;

// What a collection reports of the part under test, as one line.
std::string keptDeviceLines(const SystemRoot& root) {
  DeviceClassNode* head = nullptr;
  collectDeviceDetails(root, &head);
  std::string lines;
  for (const DeviceClassNode* c = head; c != nullptr; c = c->next) {
    for (const DeviceNode* d = c->devices; d != nullptr; d = d->next) {
      lines += std::string(c->className) + ":" + d->DeviceDesc + ":" + std::to_string(d->Problem) + ";";
    }
  }
  releaseDeviceDetails(&head);
  return lines;
}

std::string keptProcessorLine(const SystemRoot& root) {
  ProcessorDetails details{};
  collectProcessorDetails(root, &details);
  const std::string line = testing::shown(details.identifier) + " x" + std::to_string(details.numberOfProcessors);
  releaseProcessorDetails(&details);
  return line;
}

std::string keptDriveLine(const SystemRoot& root) {
  DriveDetails* head = nullptr;
  collectDriveDetails(root, &head);
  std::string line;
  for (const DriveDetails* d = head; d != nullptr; d = d->next) {
    line += std::string(d->name) + d->type + " " + std::to_string(static_cast<int>(d->freeGB)) + ";";
  }
  releaseDriveDetails(&head);
  return line;
}

std::string keptDriveKinds(const SystemRoot& root) {
  std::string line;
  for (const MountedDrive& drive : *keptMountedDrives(root)) {
    line += std::string(1, drive.letter) + (drive.kind == DriveKind::Removable ? "-removable;" : "-fixed;");
  }
  return line;
}

std::string keptWindowsLine(const SystemRoot& root) {
  WindowsDetails details{};
  collectWindowsDetails(root, &details);
  const std::string line = std::string(details.name) + "|" + testing::shown(details.ProductId);
  releaseWindowsDetails(&details);
  return line;
}

std::string keptPrinterLine(const SystemRoot& root) {
  PrinterDetails* head = nullptr;
  collectPrinterDetails(root, &head);
  std::string line;
  for (const PrinterDetails* p = head; p != nullptr; p = p->next) line += std::string(p->name) + ":" + p->status + ";";
  releasePrinterDetails(&head);
  return line;
}

std::string keptUserLine(const SystemRoot& root) {
  ComputerUserDetails names{};
  collectComputerUser(root, &names);
  const std::string line = testing::shown(names.userName);
  releaseComputerUser(&names);
  return line;
}

std::string keptAddressLine(const SystemRoot& root) {
  char address[20] = {};
  collectIpAddress(root, address);
  return address;
}

PrinterFacts keptPrinter(const char* name, std::uint32_t status) {
  PrinterFacts printer;
  printer.name = name;
  printer.port = "usb://Maker/Model";
  printer.attributes = 0x40;
  printer.status = status;
  return printer;
}

constexpr std::uint64_t kKeptGiB = 1ull << 30;

// A small PC: two PCI devices (one named by the id list), four processors,
// one disk mounted as C: and a second disk that is not mounted.
void buildKeptPc(FixtureTree& tree) {
  tree.write("/usr/share/misc/pci.ids", "8086  Intel Corporation\n\t100e  82540EM Gigabit Ethernet\n");
  const auto pci = [&](const std::string& slot, const char* classCode, const char* device) {
    const std::string path = "/sys/bus/pci/devices/" + slot;
    tree.write(path + "/class", std::string(classCode) + "\n");
    tree.write(path + "/vendor", "0x8086\n");
    tree.write(path + "/device", std::string(device) + "\n");
  };
  pci("0000:00:03.0", "0x020000", "0x100e");
  pci("0000:00:1f.0", "0x060100", "0x7000");
  tree.makeDirectory("/sys/bus/pci/drivers/e1000");
  std::string cpuinfo;
  for (int i = 0; i < 4; ++i) {
    cpuinfo += "processor\t: " + std::to_string(i) +
               "\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\nstepping\t: 10\n\n";
  }
  tree.write("/proc/cpuinfo", cpuinfo);
  tree.write("/proc/self/mounts", "/dev/sda1 / ext4 rw 0 0\nproc /proc proc rw 0 0\n");
  tree.write("/proc/filesystems", "nodev\tproc\n\text4\n");
  tree.write("/sys/block/sda/removable", "0\n");
  tree.makeDirectory("/sys/block/sda/sda1");
  tree.write("/sys/block/sdb/removable", "0\n");
  tree.makeDirectory("/sys/block/sdb/sdb1");
  tree.makeDirectory("/media/data");
  tree.services.filesystems["/"] = {100 * kKeptGiB, 40 * kKeptGiB};
  tree.services.filesystems["/media/data"] = {50 * kKeptGiB, 10 * kKeptGiB};
  tree.write("/etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12\"\n");
  tree.write("/etc/machine-id", "0123456789abcdef0123456789abcdef\n");
  // One printer; the host name in the hosts file.
  tree.services.printers = {keptPrinter("office-laser", 0x2000)};
  tree.services.host = "desk1";
  tree.services.addresses["desk1"] = {{192, 168, 1, 11}};
  tree.write("/etc/hosts", "127.0.0.1 localhost\n192.168.1.11 desk1\n");
  tree.write("/etc/passwd", "alice:x:1000:1000::/home/alice:/bin/sh\n");
}

// The file's time one second later than it was: what any writer's change
// gives it.
void touchKeptFileLater(const FixtureTree& tree, const std::string& absolute) {
  const std::filesystem::path path = tree.directory() + absolute;
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(1));
}

struct KeptCase {
  const char* name;
  std::function<std::string(const SystemRoot&)> observe;
  std::function<void(FixtureTree&)> change;  // on disk, without telling anyone
  std::function<void(FixtureTree&)> tell;    // the event that reports the change
  std::string before;
  std::string after;
};

class KeptUntilTold : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptUntilTold, TheNextCollectionFollowsTheEventAndOnlyIt) {
  const KeptCase& c = GetParam();
  FixtureTree tree;
  buildKeptPc(tree);
  tree.services.deviceEvents = 0;
  tree.services.mountEvents = 0;
  tree.services.printerEvents = 0;
  tree.services.networkEvents = 0;
  EXPECT_EQ(c.observe(tree.root()), c.before);

  c.change(tree);
  EXPECT_EQ(c.observe(tree.root()), c.before) << "read again without an event";
  EXPECT_EQ(c.observe(tree.root()), c.before) << "read again without an event";

  c.tell(tree);
  EXPECT_EQ(c.observe(tree.root()), c.after) << "kept past the event";
  EXPECT_EQ(c.observe(tree.root()), c.after);
}

const auto tellDeviceEvent = [](FixtureTree& tree) { ++*tree.services.deviceEvents; };
const auto tellMountEvent = [](FixtureTree& tree) { ++*tree.services.mountEvents; };
const auto tellPrinterEvent = [](FixtureTree& tree) { ++*tree.services.printerEvents; };
const auto tellNetworkEvent = [](FixtureTree& tree) { ++*tree.services.networkEvents; };

INSTANTIATE_TEST_SUITE_P(
    Changes, KeptUntilTold,
    ::testing::Values(
        KeptCase{"a device plugged in", keptDeviceLines,
                 [](FixtureTree& tree) {
                   tree.write("/sys/bus/pci/devices/0000:00:02.0/class", "0x030000\n");
                   tree.write("/sys/bus/pci/devices/0000:00:02.0/vendor", "0x1234\n");
                   tree.write("/sys/bus/pci/devices/0000:00:02.0/device", "0x1111\n");
                 },
                 tellDeviceEvent, "Net:82540EM Gigabit Ethernet:28;System:ISA bridge:28;",
                 "Display:VGA compatible controller:28;Net:82540EM Gigabit Ethernet:28;System:ISA bridge:28;"},
        KeptCase{"a device taken out", keptDeviceLines,
                 [](FixtureTree& tree) {
                   std::filesystem::remove_all(tree.directory() + "/sys/bus/pci/devices/0000:00:1f.0");
                 },
                 tellDeviceEvent, "Net:82540EM Gigabit Ethernet:28;System:ISA bridge:28;",
                 "Net:82540EM Gigabit Ethernet:28;"},
        KeptCase{"a driver bound", keptDeviceLines,
                 [](FixtureTree& tree) {
                   tree.link("/sys/bus/pci/devices/0000:00:03.0/driver", "../../drivers/e1000");
                 },
                 tellDeviceEvent, "Net:82540EM Gigabit Ethernet:28;System:ISA bridge:28;",
                 "Net:82540EM Gigabit Ethernet:0;System:ISA bridge:28;"},
        KeptCase{"the id list updated", keptDeviceLines,
                 [](FixtureTree& tree) {
                   // As long as before, and given its old time back.
                   const std::string list = tree.directory() + "/usr/share/misc/pci.ids";
                   const auto written = std::filesystem::last_write_time(list);
                   tree.write("/usr/share/misc/pci.ids", "8086  Intel Corporation\n\t100e  PRO/1000 MT Desktop Card\n");
                   std::filesystem::last_write_time(list, written);
                 },
                 [](FixtureTree& tree) { touchKeptFileLater(tree, "/usr/share/misc/pci.ids"); },
                 "Net:82540EM Gigabit Ethernet:28;System:ISA bridge:28;",
                 "Net:PRO/1000 MT Desktop Card:28;System:ISA bridge:28;"},
        KeptCase{"a processor taken offline", keptProcessorLine,
                 [](FixtureTree& tree) {
                   tree.write("/proc/cpuinfo",
                              "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 158\n"
                              "stepping\t: 10\n\nprocessor\t: 1\n\n");
                 },
                 tellDeviceEvent, "x86 Family 6 Model 158 Stepping 10 x4", "x86 Family 6 Model 158 Stepping 10 x2"},
        KeptCase{"a disk mounted", keptDriveLine,
                 [](FixtureTree& tree) {
                   tree.write("/proc/self/mounts",
                              "/dev/sda1 / ext4 rw 0 0\nproc /proc proc rw 0 0\n/dev/sdb1 /media/data ext4 rw 0 0\n");
                 },
                 tellMountEvent, "C:Hard Drive 40;", "C:Hard Drive 40;D:Hard Drive 10;"},
        KeptCase{"a disk that turned out removable", keptDriveKinds,
                 [](FixtureTree& tree) { tree.write("/sys/block/sda/removable", "1\n"); }, tellDeviceEvent,
                 "C-fixed;", "C-removable;"},
        KeptCase{"the system upgraded", keptWindowsLine,
                 [](FixtureTree& tree) {
                   const auto written = std::filesystem::last_write_time(tree.directory() + "/etc/os-release");
                   tree.write("/etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 13\"\n");
                   std::filesystem::last_write_time(tree.directory() + "/etc/os-release", written);
                 },
                 [](FixtureTree& tree) { touchKeptFileLater(tree, "/etc/os-release"); },
                 "Debian GNU/Linux 12|0123456789abcdef0123456789abcdef",
                 "Debian GNU/Linux 13|0123456789abcdef0123456789abcdef"},
        KeptCase{"a printer added", keptPrinterLine,
                 [](FixtureTree& tree) { tree.services.printers.push_back(keptPrinter("plotter", 0x2000)); },
                 tellPrinterEvent, "office-laser:Ready;", "office-laser:Ready;plotter:Ready;"},
        KeptCase{"a printer out of paper", keptPrinterLine,
                 [](FixtureTree& tree) { tree.services.printers[0].status = 0x1 | 0x10; }, tellPrinterEvent,
                 "office-laser:Ready;", "office-laser:Error;"},
        KeptCase{"a new address on the network", keptAddressLine,
                 [](FixtureTree& tree) { tree.services.addresses["desk1"] = {{192, 168, 1, 42}}; },
                 tellNetworkEvent, "192.168.1.11", "192.168.1.42"},
        KeptCase{"the hosts file edited", keptAddressLine,
                 [](FixtureTree& tree) {
                   const auto written = std::filesystem::last_write_time(tree.directory() + "/etc/hosts");
                   tree.write("/etc/hosts", "127.0.0.1 localhost\n192.168.1.77 desk1\n");
                   std::filesystem::last_write_time(tree.directory() + "/etc/hosts", written);
                   tree.services.addresses["desk1"] = {{192, 168, 1, 77}};
                 },
                 [](FixtureTree& tree) { touchKeptFileLater(tree, "/etc/hosts"); }, "192.168.1.11",
                 "192.168.1.77"},
        KeptCase{"the user renamed", keptUserLine,
                 [](FixtureTree& tree) {
                   const auto written = std::filesystem::last_write_time(tree.directory() + "/etc/passwd");
                   tree.write("/etc/passwd", "alina:x:1000:1000::/home/alice:/bin/sh\n");
                   std::filesystem::last_write_time(tree.directory() + "/etc/passwd", written);
                   tree.services.user = "alina";
                 },
                 [](FixtureTree& tree) { touchKeptFileLater(tree, "/etc/passwd"); }, "alice", "alina"},
        KeptCase{"a new machine id", keptWindowsLine,
                 [](FixtureTree& tree) {
                   const auto written = std::filesystem::last_write_time(tree.directory() + "/etc/machine-id");
                   tree.write("/etc/machine-id", "fedcba9876543210fedcba9876543210\n");
                   std::filesystem::last_write_time(tree.directory() + "/etc/machine-id", written);
                 },
                 [](FixtureTree& tree) { touchKeptFileLater(tree, "/etc/machine-id"); },
                 "Debian GNU/Linux 12|0123456789abcdef0123456789abcdef",
                 "Debian GNU/Linux 12|fedcba9876543210fedcba9876543210"}),
    testing::rowNameOfTest);

// What changes without an event is read at every collection however much
// else is kept: the free room of a drive, the memory, the up time.
TEST(KeptValues, ChangingValuesAreReadAtEveryCollection) {
  FixtureTree tree;
  buildKeptPc(tree);
  tree.services.deviceEvents = 0;
  tree.services.mountEvents = 0;
  tree.write("/proc/meminfo", "MemTotal: 1048576 kB\n");
  tree.write("/proc/uptime", "60.00 10.00\n");
  EXPECT_EQ(keptDriveLine(tree.root()), "C:Hard Drive 40;");

  tree.services.filesystems["/"].freeBytes = 39 * kKeptGiB;
  tree.write("/proc/meminfo", "MemTotal: 2097152 kB\n");
  tree.write("/proc/uptime", "120.00 10.00\n");
  EXPECT_EQ(keptDriveLine(tree.root()), "C:Hard Drive 39;");
  float memory = 0.0f;
  collectMemoryDetails(tree.root(), &memory);
  EXPECT_EQ(memory, 2048.0f);
  char* upTime = nullptr;
  collectSystemUpTime(tree.root(), &upTime);
  EXPECT_EQ(testing::shown(upTime), " 0 Days,  0 Hours,  2 Minutes");
  releaseSystemUpTime(&upTime);
}

// A kept address and printer list are asked of nobody again until an event
// tells of a change; the host name is read at every collection, and a new
// name is looked up at once.
TEST(KeptValues, KeptAddressAndPrintersAskNobodyAgainAndFollowARename) {
  FixtureTree tree;
  buildKeptPc(tree);
  tree.services.printerEvents = 0;
  tree.services.networkEvents = 0;
  tree.services.addresses["front-desk"] = {{192, 168, 1, 12}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(keptAddressLine(tree.root()), "192.168.1.11");
    EXPECT_EQ(keptPrinterLine(tree.root()), "office-laser:Ready;");
  }
  EXPECT_EQ(tree.services.resolveQuestions, 1);
  EXPECT_EQ(tree.services.printerQuestions, 1);

  tree.services.host = "front-desk";
  EXPECT_EQ(keptAddressLine(tree.root()), "192.168.1.12");
  ComputerUserDetails names{};
  collectComputerUser(tree.root(), &names);
  EXPECT_EQ(testing::shown(names.computerName), "front-desk");
  releaseComputerUser(&names);
}

// Where the services watch no events, nothing is kept: every collection
// reads the devices, the processors and the mounts again, and asks the
// spooler and the resolver again.
TEST(KeptValues, UnwatchedChangesAreSeenAtOnce) {
  FixtureTree tree;
  buildKeptPc(tree);
  EXPECT_EQ(keptProcessorLine(tree.root()), "x86 Family 6 Model 158 Stepping 10 x4");
  EXPECT_EQ(keptDriveLine(tree.root()), "C:Hard Drive 40;");
  tree.write("/proc/cpuinfo", "processor\t: 0\n\n");
  tree.write("/proc/self/mounts", "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media/data ext4 rw 0 0\n");
  std::filesystem::remove_all(tree.directory() + "/sys/bus/pci/devices/0000:00:1f.0");
  EXPECT_EQ(keptProcessorLine(tree.root()), " x1");
  EXPECT_EQ(keptDriveLine(tree.root()), "C:Hard Drive 40;D:Hard Drive 10;");
  EXPECT_EQ(keptDeviceLines(tree.root()), "Net:82540EM Gigabit Ethernet:28;");

  EXPECT_EQ(keptPrinterLine(tree.root()), "office-laser:Ready;");
  EXPECT_EQ(keptAddressLine(tree.root()), "192.168.1.11");
  tree.services.printers.push_back(keptPrinter("plotter", 0x400));
  tree.services.addresses["desk1"] = {{192, 168, 1, 42}};
  EXPECT_EQ(keptPrinterLine(tree.root()), "office-laser:Ready;plotter:Busy;");
  EXPECT_EQ(keptAddressLine(tree.root()), "192.168.1.42");
}

}  // namespace
}  // namespace quorix::hardware
