#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "collectors.h"
#include "device_classes.h"
#include "id_names.h"
#include "system_facts.h"
#include "testing/fixture_tree.h"

namespace quorix::hardware {
namespace {

using testing::FixtureTree;

const char* kPciIds =
    "# test list\n"
    "1af4  Red Hat, Inc.\n"
    "\t1041  Virtio network device\n"
    "8086  Intel Corporation\n"
    "\t100e  82540EM Gigabit Ethernet Controller\n"
    "\t\t8086 001e  PRO/1000 MT Desktop Adapter\n"
    "\t1237  440FX - 82441FX PMC [Natoma]\n"
    "C 00  Unclassified device\n"
    "\t00  Non-VGA unclassified device\n";

void pciDevice(FixtureTree& tree, const std::string& slot, const char* classCode, const char* vendor,
               const char* device, bool driver) {
  const std::string path = "/sys/bus/pci/devices/" + slot;
  tree.write(path + "/class", std::string(classCode) + "\n");
  tree.write(path + "/vendor", std::string(vendor) + "\n");
  tree.write(path + "/device", std::string(device) + "\n");
  if (driver) tree.link(path + "/driver", "../../drivers/any");  // relative, as sysfs writes it
}

// A small PC: PCI devices named by udev, by pci.ids, by their class alone and
// by nothing; USB devices with and without their own names; legacy Plug and
// Play devices known and unknown; disks with and without a model.
void buildPc(FixtureTree& tree) {
  tree.makeDirectory("/sys/bus/pci/drivers/any");
  tree.write("/usr/share/misc/pci.ids", kPciIds);
  pciDevice(tree, "0000:00:00.0", "0x060000", "0x8086", "0x1237", false);
  pciDevice(tree, "0000:00:02.0", "0x030000", "0x1234", "0x1111", true);
  tree.write("/run/udev/data/+pci:0000:00:02.0",
             "E:ID_PCI_CLASS_FROM_DATABASE=Display controller\n"
             "E:ID_VENDOR_FROM_DATABASE=QEMU\nE:ID_MODEL_FROM_DATABASE=Virtual Video Controller\n");
  pciDevice(tree, "0000:00:03.0", "0x020000", "0x1af4", "0x1000", true);
  pciDevice(tree, "0000:00:04.0", "0xffff00", "0x1af4", "0x1045", true);  // nothing names it
  pciDevice(tree, "0000:00:05.0", "0x020000", "0x8086", "0x100e", true);
  tree.write("/sys/bus/pci/devices/0000:00:05.0/label", "Onboard LAN\n");
  pciDevice(tree, "0000:00:06.0", "0x020000", "0x8086", "0x100e", true);

  const std::string usb = "/sys/bus/usb/devices/";
  tree.write(usb + "usb1/idVendor", "1d6b\n");
  tree.write(usb + "usb1/idProduct", "0002\n");
  tree.write(usb + "usb1/bDeviceClass", "09\n");
  tree.write(usb + "usb1/product", "EHCI Host Controller\n");
  tree.write(usb + "usb1/manufacturer", "Linux 6.1.0 ehci_hcd\n");
  tree.makeDirectory(usb + "usb1/driver");
  tree.write(usb + "1-1/idVendor", "046d\n");
  tree.write(usb + "1-1/idProduct", "c077\n");
  tree.write(usb + "1-1/bDeviceClass", "00\n");
  tree.write(usb + "1-1/dev", "189:1\n");
  tree.write(usb + "1-1/1-1:1.0/bInterfaceClass", "03\n");
  tree.makeDirectory(usb + "1-1/driver");
  tree.write("/run/udev/data/c189:1",
             "E:ID_VENDOR_FROM_DATABASE=Logitech, Inc.\nE:ID_MODEL_FROM_DATABASE=M105 Optical Mouse\n");
  tree.write(usb + "1-1:1.0/bInterfaceClass", "03\n");  // an interface: no idVendor
  tree.write(usb + "1-2/idVendor", "abcd\n");
  tree.write(usb + "1-2/idProduct", "1234\n");
  tree.write(usb + "1-2/bDeviceClass", "ff\n");

  const std::string pnp = "/sys/bus/pnp/devices/";
  tree.write(pnp + "00:00/id", "PNP0501\n");
  tree.makeDirectory(pnp + "00:00/driver");
  tree.write(pnp + "00:01/id", "PNP0303\n");
  tree.write(pnp + "00:02/id", "ACPI0007\n");
  tree.write(pnp + "00:03/id", "XYZ0001\nPNP0f13\n");
  tree.makeDirectory(pnp + "00:03/driver");

  tree.write("/sys/block/sda/device/model", "Samsung SSD 860  \n");
  tree.write("/sys/block/sda/device/vendor", "ATA     \n");
  tree.makeDirectory("/sys/block/sda/device/driver");
  tree.write("/sys/block/sr0/device/model", "DVD+-RW GH24NSD1\n");
  tree.write("/sys/block/sr0/device/vendor", "HL-DT-ST\n");
  tree.makeDirectory("/sys/block/sr0/device/driver");
  tree.makeDirectory("/sys/block/vda/device");
  tree.write("/sys/block/loop0/removable", "0\n");
}

// One line per device: class | description | friendly name | manufacturer |
// problem | status.
std::vector<std::string> flatten(const DeviceClassNode* head) {
  std::vector<std::string> lines;
  for (const DeviceClassNode* c = head; c != nullptr; c = c->next) {
    for (const DeviceNode* d = c->devices; d != nullptr; d = d->next) {
      lines.push_back(std::string(c->className) + "|" + d->DeviceDesc + "|" + d->FriendlyName + "|" +
                      d->Manufacturer + "|" + std::to_string(d->Problem) + "|" +
                      std::to_string(d->Status));
    }
  }
  return lines;
}

TEST(Devices, ClassesAndDevicesOfASmallPc) {
  FixtureTree tree;
  buildPc(tree);
  DeviceClassNode* head = nullptr;
  EXPECT_EQ(collectDeviceDetails(tree.root(), &head), 1);
  const std::vector<std::string> expected = {
      "CDROM|DVD+-RW GH24NSD1||HL-DT-ST|0|10",
      "DiskDrive|Samsung SSD 860||ATA|0|10",
      "Display|Virtual Video Controller||QEMU|0|10",
      "HIDClass|M105 Optical Mouse||Logitech, Inc.|0|10",
      "Keyboard|Standard 101/102-Key Keyboard|||28|0",
      "Mouse|PS/2 Compatible Mouse|||0|10",
      // Two devices with one description are both kept, next to each other.
      "Net|82540EM Gigabit Ethernet Controller|Onboard LAN|Intel Corporation|0|10",
      "Net|82540EM Gigabit Ethernet Controller||Intel Corporation|0|10",
      "Net|Ethernet controller||Red Hat, Inc.|0|10",
      "Ports|Communications Port|||0|10",
      "System|440FX - 82441FX PMC [Natoma]||Intel Corporation|28|0",
      "USB|EHCI Host Controller||Linux 6.1.0 ehci_hcd|0|10",
  };
  EXPECT_EQ(flatten(head), expected);
  int classes = 0;
  for (const DeviceClassNode* c = head; c != nullptr; c = c->next) ++classes;
  EXPECT_EQ(classes, 10);
  releaseDeviceDetails(&head);
  EXPECT_EQ(head, nullptr);
  releaseDeviceDetails(&head);
}

TEST(Devices, WithoutIdListOnlyOwnAndClassNamesRemain) {
  FixtureTree tree;
  buildPc(tree);
  tree.write("/usr/share/misc/pci.ids", "");
  std::vector<std::string> descriptions;
  for (const DeviceFacts& d : readDeviceFacts(tree.root())) descriptions.push_back(d.deviceDesc);
  const std::vector<std::string> pci(descriptions.begin(), descriptions.begin() + 5);
  EXPECT_EQ(pci, (std::vector<std::string>{"Host bridge", "Virtual Video Controller",
                                           "Ethernet controller", "Ethernet controller",
                                           "Ethernet controller"}));
}

TEST(Devices, NoSysfsIsAnEmptyListAndSuccess) {
  FixtureTree tree;
  DeviceClassNode* head = reinterpret_cast<DeviceClassNode*>(&tree);
  EXPECT_NE(collectDeviceDetails(tree.root(), &head), 0);
  EXPECT_EQ(head, nullptr);
}

class DeviceAllocationTest : public ::testing::TestWithParam<long> {};

TEST_P(DeviceAllocationTest, FailureReturnsZeroAndStoresNothing) {
  FixtureTree tree;
  buildPc(tree);
  DeviceClassNode* head = nullptr;
  int result = 0;
  {
    const testing::FailingAllocations failing(GetParam());
    result = collectDeviceDetails(tree.root(), &head);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(head, nullptr);
}

// Class node, its name, first device node and each of its three texts, and
// a failure deep in a later class.
INSTANTIATE_TEST_SUITE_P(EachStep, DeviceAllocationTest,
                         ::testing::Values(0L, 1L, 2L, 3L, 4L, 5L, 6L, 30L));

TEST(IdNames, PicksOnlyTheWantedIds) {
  const IdNames names = parseIdNames(kPciIds, {{0x8086, 0x1237}, {0x1af4, 0x9999}, {0x0000, 0x0000}});
  EXPECT_EQ(names.vendor(0x8086), "Intel Corporation");
  EXPECT_EQ(names.model({0x8086, 0x1237}), "440FX - 82441FX PMC [Natoma]");
  EXPECT_EQ(names.vendor(0x1af4), "Red Hat, Inc.");
  EXPECT_EQ(names.model({0x1af4, 0x9999}), "");
  EXPECT_EQ(names.model({0x8086, 0x100e}), "");  // not asked for
  EXPECT_EQ(names.vendors.count(0x0000), 0u);    // the class list is not read as vendors
}

// A list read once names the same ids again without being read: rewritten
// in place with its old time (what no package update does) it still gives
// the old names; asked for other ids, or changed, it is read again.
TEST(IdNames, AListIsReadAgainOnlyWhenItChangesOrOtherIdsAreWanted) {
  FixtureTree tree;
  tree.write("/usr/share/misc/pci.ids", "8086  Intel Corporation\n\t1237  Natoma\n");
  const std::string path = tree.directory() + "/usr/share/misc/pci.ids";
  const auto written = std::filesystem::last_write_time(path);
  const std::vector<std::string_view> lists = {"/usr/share/misc/pci.ids"};
  const std::set<VendorModel> natoma = {{0x8086, 0x1237}};
  EXPECT_EQ(readIdNames(tree.root(), lists, natoma).model({0x8086, 0x1237}), "Natoma");

  tree.write("/usr/share/misc/pci.ids", "8086  Intel Corporation\n\t1237  Natomo\n");
  std::filesystem::last_write_time(path, written);
  EXPECT_EQ(readIdNames(tree.root(), lists, natoma).model({0x8086, 0x1237}), "Natoma");
  EXPECT_EQ(readIdNames(tree.root(), lists, {{0x8086, 0x1237}, {0x8086, 0x0001}}).model({0x8086, 0x1237}),
            "Natomo");
  tree.write("/usr/share/misc/pci.ids", "8086  Intel Corporation\n\t1237  440FX\n");
  std::filesystem::last_write_time(path, written + std::chrono::seconds(1));
  EXPECT_EQ(readIdNames(tree.root(), lists, natoma).model({0x8086, 0x1237}), "440FX");
}

TEST(DeviceClasses, PciCodesByBaseAndSubclass) {
  EXPECT_EQ(describePciClass(0x030000)->className, "Display");
  EXPECT_EQ(describePciClass(0x0C0330)->description, "USB controller");
  EXPECT_EQ(describePciClass(0x0C0500)->className, "System");
  EXPECT_EQ(describePciClass(0x010802)->description, "Non-Volatile memory controller");
  EXPECT_EQ(describePciClass(0x01FF00)->description, "Mass storage controller");
  EXPECT_FALSE(describePciClass(0x000000).has_value());
  EXPECT_FALSE(describePciClass(0xFFFF00).has_value());
  EXPECT_EQ(describePnpId("pnp0501")->className, "Ports");
  EXPECT_FALSE(describePnpId("ACPI0007").has_value());
  EXPECT_EQ(describeUsbClass(0x08)->description, "USB Mass Storage Device");
  EXPECT_FALSE(describeUsbClass(0xFF).has_value());
}

}  // namespace
}  // namespace quorix::hardware
