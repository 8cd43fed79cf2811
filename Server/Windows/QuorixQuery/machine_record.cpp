#include "machine_record.h"

#include "Common/inventory_reader.h"
#include "Common/machine_record_file.h"

#include <algorithm>

namespace quorix::query {
namespace {

bool decodeDrives(HardwareItemReader& in, MachineRecord& record) {
  std::uint8_t count = 0;
  if (in.readDriveCount(count) != DecodeError::None) return false;
  record.drives.declared = count;
  for (int i = 0; i < count; ++i) {
    DriveEntry drive;
    if (in.readDrive(drive) != DecodeError::None) return false;
    record.drives.entries.push_back(drive);
  }
  return true;
}

bool decodePrinters(HardwareItemReader& in, MachineRecord& record) {
  std::uint8_t count = 0;
  if (in.readPrinterCount(count) != DecodeError::None) return false;
  record.printers.declared = count;
  for (int i = 0; i < count; ++i) {
    PrinterEntry printer;
    if (in.readPrinter(printer) != DecodeError::None) return false;
    record.printers.entries.push_back(printer);
  }
  return true;
}

bool decodeDeviceClasses(HardwareItemReader& in, MachineRecord& record) {
  std::uint8_t count = 0;
  if (in.readDeviceClassCount(count) != DecodeError::None) return false;
  record.deviceClasses.declared = count;
  for (int i = 0; i < count; ++i) {
    DeviceClassEntry deviceClass;
    if (in.readDeviceClass(deviceClass.name, deviceClass.declaredDevices) != DecodeError::None) return false;
    deviceClass.firstDevice = record.devices.size();
    record.deviceClasses.entries.push_back(deviceClass);
    DeviceClassEntry& stored = record.deviceClasses.entries.back();
    for (int d = 0; d < stored.declaredDevices; ++d) {
      DeviceEntry device;
      if (in.readDevice(device) != DecodeError::None) return false;
      record.devices.push_back(device);
      ++stored.devicesRead;
    }
  }
  return true;
}

void decodeHardware(std::span<const std::uint8_t> item, RecordDepth depth, MachineRecord& record) {
  HardwareItemReader in(item);
  if (depth < RecordDepth::ScalarFields) return;
  if (in.readScalars(record.scalars, record.scalarFieldsRead) != DecodeError::None) return;
  if (depth < RecordDepth::Drives || !decodeDrives(in, record)) return;
  if (depth < RecordDepth::Printers || !decodePrinters(in, record)) return;
  if (depth < RecordDepth::UpTime) return;
  std::string_view upTime;
  if (in.readUpTime(upTime) != DecodeError::None) return;
  record.upTime = upTime;
  if (depth < RecordDepth::DeviceClasses) return;
  decodeDeviceClasses(in, record);
}

void decodeSoftware(std::span<const std::uint8_t> item, MachineRecord& record) {
  SoftwareItemReader in(item);
  std::uint16_t count = 0;
  if (in.readProgramCount(count) != DecodeError::None) return;
  record.software.declared = count;
  record.software.entries.reserve(count);
  for (int i = 0; i < count; ++i) {
    std::string_view name;
    if (in.readProgram(name) != DecodeError::None) return;
    record.software.entries.push_back(name);
  }
}

}  // namespace

bool MachineRecord::allDevicesRead() const {
  if (!deviceClasses.complete()) return false;
  return std::all_of(deviceClasses.entries.begin(), deviceClasses.entries.end(),
                     [](const DeviceClassEntry& c) { return c.complete(); });
}

void MachineRecord::clear() {
  scalarFieldsRead = 0;
  scalars = {};
  drives.clear();
  printers.clear();
  upTime.reset();
  deviceClasses.clear();
  devices.clear();
  software.clear();
}

void DecodeMachineRecord(std::span<const std::uint8_t> file, RecordNeeds needs, MachineRecord& record) {
  record.clear();
  // The total length is never consulted: the items are found from the bytes
  // after it, each bounded by its own length and by the end of the file.
  MachineRecordParts parts;
  if (splitMachineRecordFile(file, parts) != DecodeError::None) return;
  const InventoryItems items = locateInventoryItems(parts.afterLength);
  if (!items.hardware.located) return;
  if (needs.hardware != RecordDepth::None) decodeHardware(items.hardware.bytes, needs.hardware, record);
  // The software item is looked for only behind a whole hardware item.
  if (needs.software && items.software.located) decodeSoftware(items.software.bytes, record);
}

}  // namespace quorix::query
