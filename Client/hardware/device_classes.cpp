#include "device_classes.h"

#include "text_fields.h"

namespace quorix::hardware {

namespace {

struct PciRow {
  std::uint8_t base;
  int subclass;  // -1: any subclass of the base class
  ClassDescription description;
};

// The first matching row wins, so a base class's specific rows come before
// its catch-all row.
constexpr PciRow kPciTable[] = {
    {0x01, 0x00, {"SCSIAdapter", "SCSI storage controller"}},
    {0x01, 0x01, {"hdc", "IDE interface"}},
    {0x01, 0x02, {"fdc", "Floppy disk controller"}},
    {0x01, 0x04, {"SCSIAdapter", "RAID bus controller"}},
    {0x01, 0x05, {"hdc", "ATA controller"}},
    {0x01, 0x06, {"hdc", "SATA controller"}},
    {0x01, 0x07, {"SCSIAdapter", "Serial Attached SCSI controller"}},
    {0x01, 0x08, {"SCSIAdapter", "Non-Volatile memory controller"}},
    {0x01, -1, {"SCSIAdapter", "Mass storage controller"}},
    {0x02, 0x00, {"Net", "Ethernet controller"}},
    {0x02, -1, {"Net", "Network controller"}},
    {0x03, 0x00, {"Display", "VGA compatible controller"}},
    {0x03, -1, {"Display", "Display controller"}},
    {0x04, 0x01, {"MEDIA", "Multimedia audio controller"}},
    {0x04, 0x03, {"MEDIA", "Audio device"}},
    {0x04, -1, {"MEDIA", "Multimedia controller"}},
    {0x05, -1, {"System", "Memory controller"}},
    {0x06, 0x00, {"System", "Host bridge"}},
    {0x06, 0x01, {"System", "ISA bridge"}},
    {0x06, 0x04, {"System", "PCI bridge"}},
    {0x06, -1, {"System", "Bridge"}},
    {0x07, 0x00, {"Ports", "Serial controller"}},
    {0x07, 0x01, {"Ports", "Parallel controller"}},
    {0x07, 0x03, {"Modem", "Modem"}},
    {0x07, -1, {"Ports", "Communication controller"}},
    {0x08, -1, {"System", "System peripheral"}},
    {0x09, 0x00, {"Keyboard", "Keyboard controller"}},
    {0x09, 0x02, {"Mouse", "Mouse controller"}},
    {0x09, -1, {"HIDClass", "Input device controller"}},
    {0x0C, 0x00, {"1394", "FireWire (IEEE 1394)"}},
    {0x0C, 0x03, {"USB", "USB controller"}},
    {0x0C, 0x05, {"System", "SMBus"}},
    {0x0C, -1, {"System", "Serial bus controller"}},
    {0x0D, -1, {"Net", "Wireless controller"}},
    {0x10, -1, {"System", "Encryption controller"}},
    {0x11, -1, {"System", "Signal processing controller"}},
    {0x12, -1, {"System", "Processing accelerator"}},
};

struct UsbRow {
  std::uint8_t usbClass;
  ClassDescription description;
};

constexpr UsbRow kUsbTable[] = {
    {0x01, {"MEDIA", "USB Audio Device"}},
    {0x02, {"Ports", "USB Communications Device"}},
    {0x03, {"HIDClass", "USB Human Interface Device"}},
    {0x06, {"Image", "USB Imaging Device"}},
    {0x07, {"Printer", "USB Printing Support"}},
    {0x08, {"USB", "USB Mass Storage Device"}},
    {0x09, {"USB", "USB Hub"}},
    {0x0A, {"Ports", "USB Communications Device"}},
    {0x0B, {"SmartCardReader", "USB Smart Card Reader"}},
    {0x0E, {"Image", "USB Video Device"}},
    {0xE0, {"Bluetooth", "Bluetooth Adapter"}},
};

struct PnpRow {
  std::string_view id;
  ClassDescription description;
};

constexpr PnpRow kPnpTable[] = {
    {"PNP0000", {"System", "Programmable interrupt controller"}},
    {"PNP0100", {"System", "System timer"}},
    {"PNP0200", {"System", "Direct memory access controller"}},
    {"PNP0300", {"Keyboard", "Standard PC/XT Keyboard"}},
    {"PNP0301", {"Keyboard", "Standard PC/AT Keyboard"}},
    {"PNP0303", {"Keyboard", "Standard 101/102-Key Keyboard"}},
    {"PNP0400", {"Ports", "Printer Port"}},
    {"PNP0401", {"Ports", "ECP Printer Port"}},
    {"PNP0500", {"Ports", "Communications Port"}},
    {"PNP0501", {"Ports", "Communications Port"}},
    {"PNP0700", {"fdc", "Standard floppy disk controller"}},
    {"PNP0800", {"System", "System speaker"}},
    {"PNP0A03", {"System", "PCI bus"}},
    {"PNP0B00", {"System", "System CMOS/real time clock"}},
    {"PNP0C02", {"System", "Motherboard resources"}},
    {"PNP0C04", {"System", "Numeric data processor"}},
    {"PNP0F03", {"Mouse", "PS/2 Compatible Mouse"}},
    {"PNP0F13", {"Mouse", "PS/2 Compatible Mouse"}},
};

}  // namespace

std::optional<ClassDescription> describePciClass(std::uint32_t classCode) {
  const auto base = static_cast<std::uint8_t>(classCode >> 16);
  const auto subclass = static_cast<int>((classCode >> 8) & 0xFF);
  for (const PciRow& row : kPciTable) {
    if (row.base == base && (row.subclass < 0 || row.subclass == subclass)) return row.description;
  }
  return std::nullopt;
}

std::optional<ClassDescription> describeUsbClass(std::uint8_t usbClass) {
  for (const UsbRow& row : kUsbTable) {
    if (row.usbClass == usbClass) return row.description;
  }
  return std::nullopt;
}

std::optional<ClassDescription> describePnpId(std::string_view id) {
  for (const PnpRow& row : kPnpTable) {
    if (equalNoCase(row.id, id)) return row.description;
  }
  return std::nullopt;
}

}  // namespace quorix::hardware
