#include "Common/inventory_buffer.h"

#include <algorithm>
#include <string>

#include "Common/byte_codec.h"

namespace quorix {

namespace {

std::size_t strSize(const std::string& text) { return 2 + text.size(); }

// What goes into the buffer: how many entries of each list, and the item
// lengths that result. Sizes are counted in full width and checked against
// the limit before anything is written.
struct InventoryLayout {
  std::size_t drives = 0;
  std::size_t printers = 0;
  std::vector<std::size_t> devicesPerClass;  // one per written class
  std::size_t programs = 0;
  std::size_t hardwareLength = 0;
  std::size_t softwareLength = 0;
  bool trimmed = false;
};

std::size_t fixedHardwareSize(const InventoryReport& r) {
  std::size_t size = 0;
  for (const std::string* text :
       {&r.processorIdentifier, &r.processorSpeed, &r.processorVendor, &r.windowsName,
        &r.servicePack, &r.productId, &r.productKey, &r.registeredOrganization,
        &r.registeredOwner, &r.ipAddress, &r.computerName, &r.userName, &r.upTime}) {
    size += strSize(*text);
  }
  return size + 2 /* processors */ + 4 /* memory */ + 12 /* versions */ + 3 /* u8 counts */;
}

// Takes entries while they fit in budget; the first that does not ends the
// taking for this list and every later one.
class EntryBudget {
 public:
  explicit EntryBudget(std::size_t bytes) : left_(bytes) {}
  bool take(std::size_t size) {
    if (exhausted_ || size > left_) {
      exhausted_ = true;
      return false;
    }
    left_ -= size;
    return true;
  }
  bool exhausted() const { return exhausted_; }

 private:
  std::size_t left_;
  bool exhausted_ = false;
};

bool planLayout(const InventoryReport& r, InventoryLayout& layout) {
  const std::size_t fixedTotal = 6 + fixedHardwareSize(r) + 2 /* program count */;
  if (fixedTotal > kMaxInventoryBufferBytes) return false;
  EntryBudget budget(kMaxInventoryBufferBytes - fixedTotal);
  std::size_t listBytes = 0;
  const auto take = [&](std::size_t size) {
    if (!budget.take(size)) return false;
    listBytes += size;
    return true;
  };

  const std::size_t driveLimit = std::min(r.drives.size(), kMaxInventoryListCount);
  while (layout.drives < driveLimit) {
    const ReportDrive& d = r.drives[layout.drives];
    if (!take(strSize(d.name) + 8 + strSize(d.type))) break;
    ++layout.drives;
  }
  const std::size_t printerLimit = std::min(r.printers.size(), kMaxInventoryListCount);
  while (layout.printers < printerLimit) {
    const ReportPrinter& p = r.printers[layout.printers];
    if (!take(strSize(p.name) + strSize(p.port) + 1 + strSize(p.location) + strSize(p.status))) break;
    ++layout.printers;
  }
  const std::size_t classLimit = std::min(r.deviceClasses.size(), kMaxInventoryListCount);
  for (std::size_t c = 0; c < classLimit; ++c) {
    const ReportDeviceClass& deviceClass = r.deviceClasses[c];
    if (!take(strSize(deviceClass.name) + 1)) break;
    std::size_t devices = 0;
    const std::size_t deviceLimit = std::min(deviceClass.devices.size(), kMaxInventoryListCount);
    while (devices < deviceLimit) {
      const ReportDevice& d = deviceClass.devices[devices];
      if (!take(strSize(d.deviceDesc) + strSize(d.friendlyName) + strSize(d.manufacturer) + 8)) break;
      ++devices;
    }
    layout.devicesPerClass.push_back(devices);
    if (budget.exhausted()) break;
  }
  const std::size_t hardwareListBytes = listBytes;
  const std::size_t programLimit = std::min(r.software.size(), kMaxInventoryProgramCount);
  while (layout.programs < programLimit) {
    if (!take(strSize(r.software[layout.programs]))) break;
    ++layout.programs;
  }

  layout.hardwareLength = fixedHardwareSize(r) + hardwareListBytes;
  layout.softwareLength = 2 + (listBytes - hardwareListBytes);
  std::size_t devicesWritten = 0;
  std::size_t devicesOffered = 0;
  for (std::size_t c = 0; c < layout.devicesPerClass.size(); ++c) {
    devicesWritten += layout.devicesPerClass[c];
    devicesOffered += r.deviceClasses[c].devices.size();
  }
  layout.trimmed = layout.drives < r.drives.size() || layout.printers < r.printers.size() ||
                   layout.devicesPerClass.size() < r.deviceClasses.size() ||
                   devicesWritten < devicesOffered || layout.programs < r.software.size();
  return true;
}

// Every text here is known to fit its u16 count: the layout kept the whole
// buffer within 65,535 bytes.
void writeText(ByteWriter& writer, const std::string& text) {
  const bool written = writer.writeString16(text);
  (void)written;
}

void writeHardwareItem(const InventoryReport& r, const InventoryLayout& layout, ByteWriter& w) {
  writeText(w, r.processorIdentifier);
  writeText(w, r.processorSpeed);
  writeText(w, r.processorVendor);
  w.writeU16(r.processorCount);
  w.writeFloat(r.memoryMB);
  writeText(w, r.windowsName);
  w.writeU32(r.majorVersion);
  w.writeU32(r.minorVersion);
  w.writeU32(r.buildNumber);
  for (const std::string* text : {&r.servicePack, &r.productId, &r.productKey,
                                  &r.registeredOrganization, &r.registeredOwner, &r.ipAddress,
                                  &r.computerName, &r.userName}) {
    writeText(w, *text);
  }
  w.writeU8(static_cast<std::uint8_t>(layout.drives));
  for (std::size_t i = 0; i < layout.drives; ++i) {
    const ReportDrive& d = r.drives[i];
    writeText(w, d.name);
    w.writeFloat(d.totalGB);
    w.writeFloat(d.freeGB);
    writeText(w, d.type);
  }
  w.writeU8(static_cast<std::uint8_t>(layout.printers));
  for (std::size_t i = 0; i < layout.printers; ++i) {
    const ReportPrinter& p = r.printers[i];
    writeText(w, p.name);
    writeText(w, p.port);
    w.writeU8(p.attribute);
    writeText(w, p.location);
    writeText(w, p.status);
  }
  writeText(w, r.upTime);
  w.writeU8(static_cast<std::uint8_t>(layout.devicesPerClass.size()));
  for (std::size_t c = 0; c < layout.devicesPerClass.size(); ++c) {
    const ReportDeviceClass& deviceClass = r.deviceClasses[c];
    writeText(w, deviceClass.name);
    w.writeU8(static_cast<std::uint8_t>(layout.devicesPerClass[c]));
    for (std::size_t i = 0; i < layout.devicesPerClass[c]; ++i) {
      const ReportDevice& d = deviceClass.devices[i];
      // DeviceDesc first, although the library's node holds FriendlyName first.
      writeText(w, d.deviceDesc);
      writeText(w, d.friendlyName);
      writeText(w, d.manufacturer);
      w.writeU32(d.problem);
      w.writeU32(d.status);
    }
  }
}

}  // namespace

InventoryWriteResult writeInventoryBuffer(const InventoryReport& report, std::vector<std::uint8_t>& out) {
  out.clear();
  InventoryLayout layout;
  if (!planLayout(report, layout)) return InventoryWriteResult::TooLarge;

  ByteWriter writer;
  writer.reserve(6 + layout.hardwareLength + layout.softwareLength);
  writer.writeU16(kInventoryItemCount);
  writer.writeU16(static_cast<std::uint16_t>(layout.hardwareLength));
  writeHardwareItem(report, layout, writer);
  writer.writeU16(static_cast<std::uint16_t>(layout.softwareLength));
  writer.writeU16(static_cast<std::uint16_t>(layout.programs));
  for (std::size_t i = 0; i < layout.programs; ++i) writeText(writer, report.software[i]);

  out = writer.take();
  return layout.trimmed ? InventoryWriteResult::Trimmed : InventoryWriteResult::Complete;
}

}  // namespace quorix
