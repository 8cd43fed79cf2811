#include "machine_fixture.h"

#include "Common/byte_codec.h"

#include <string_view>

namespace quorix::query::testing {
namespace {

// Tests build texts far below the limit; a longer one is cut to fit.
void putText(ByteWriter& out, std::string_view text) {
  const bool written = out.writeString16(text.substr(0, 0xFFFF));
  (void)written;  // cannot fail once cut
}

std::vector<std::uint8_t> hardwareItem(const TestMachine& m) {
  ByteWriter out;
  putText(out, m.processorName);
  putText(out, m.processorSpeed);
  putText(out, m.processorVendor);
  out.writeU16(m.processorCount);
  out.writeFloat(m.memoryMb);
  putText(out, m.windowsName);
  out.writeU32(m.majorVersion);
  out.writeU32(m.minorVersion);
  out.writeU32(m.buildNumber);
  for (const std::string* text : {&m.servicePack, &m.productId, &m.productKey, &m.organization,
                                  &m.owner, &m.ipAddress, &m.computerName, &m.userName}) {
    putText(out, *text);
  }
  out.writeU8(static_cast<std::uint8_t>(m.drives.size()));
  for (const TestDrive& d : m.drives) {
    putText(out, d.name);
    out.writeFloat(d.totalGb);
    out.writeFloat(d.freeGb);
    putText(out, d.type);
  }
  out.writeU8(static_cast<std::uint8_t>(m.printers.size()));
  for (const TestPrinter& p : m.printers) {
    putText(out, p.name);
    putText(out, p.port);
    out.writeU8(p.attribute);
    putText(out, p.location);
    putText(out, p.status);
  }
  putText(out, m.upTime);
  out.writeU8(static_cast<std::uint8_t>(m.deviceClasses.size()));
  for (const TestDeviceClass& c : m.deviceClasses) {
    putText(out, c.name);
    out.writeU8(static_cast<std::uint8_t>(c.devices.size()));
    for (const TestDevice& d : c.devices) {
      putText(out, d.description);
      putText(out, d.friendlyName);
      putText(out, d.manufacturer);
      out.writeU32(d.problem);
      out.writeU32(d.status);
    }
  }
  return out.take();
}

std::vector<std::uint8_t> softwareItem(const TestMachine& m) {
  ByteWriter out;
  out.writeU16(static_cast<std::uint16_t>(m.software.size()));
  for (const std::string& name : m.software) putText(out, name);
  return out.take();
}

}  // namespace

std::vector<std::uint8_t> BuildInventoryBuffer(const TestMachine& machine) {
  const std::vector<std::uint8_t> hardware = hardwareItem(machine);
  const std::vector<std::uint8_t> software = softwareItem(machine);
  ByteWriter out;
  out.writeU16(2);
  out.writeU16(static_cast<std::uint16_t>(hardware.size()));
  out.writeBytes(hardware.data(), hardware.size());
  out.writeU16(static_cast<std::uint16_t>(software.size()));
  out.writeBytes(software.data(), software.size());
  return out.take();
}

std::vector<std::uint8_t> BuildMachineRecordFile(const TestMachine& machine) {
  const std::vector<std::uint8_t> inventory = BuildInventoryBuffer(machine);
  ByteWriter out;
  out.writeU16(static_cast<std::uint16_t>(inventory.size()));
  out.writeBytes(inventory.data(), inventory.size());
  return out.take();
}

std::vector<std::uint8_t> BuildQueryBuffer(const TestQuery& q) {
  ByteWriter out;
  for (const std::string* token :
       {&q.processorName, &q.processorSpeed, &q.processorVendor, &q.processorCount, &q.memoryMb,
        &q.windowsName, &q.majorVersion, &q.minorVersion, &q.buildNumber, &q.servicePack,
        &q.productId, &q.productKey, &q.organization, &q.owner, &q.ipAddress, &q.computerName,
        &q.userName, &q.driveCount, &q.driveLetter, &q.driveTotal, &q.driveFree, &q.driveType,
        &q.printerCount, &q.printerName, &q.printerPort}) {
    putText(out, *token);
  }
  out.writeU8(q.printerAttribute);
  for (const std::string* token :
       {&q.printerType, &q.printerStatus, &q.upTime, &q.deviceClassCount, &q.deviceClass,
        &q.deviceCount, &q.deviceDescription, &q.deviceFriendlyName, &q.deviceManufacturer,
        &q.deviceProblem, &q.deviceStatus}) {
    putText(out, *token);
  }
  const int count =
      q.softwareCountOverride >= 0 ? q.softwareCountOverride : static_cast<int>(q.software.size());
  out.writeU8(static_cast<std::uint8_t>(count));
  out.writeU8(q.softwareCountHighByte);
  for (const std::string& pattern : q.software) putText(out, pattern);
  return out.take();
}

bool WriteMachine(const quorix::testing::TempFolder& folder, const std::string& name, const TestMachine& machine) {
  return folder.writeFile(name, BuildMachineRecordFile(machine));
}

}  // namespace quorix::query::testing
