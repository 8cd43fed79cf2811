#include "machine_record.h"

#include "Common/inventory_reader.h"
#include "Common/machine_record_file.h"

#include <algorithm>

namespace quorix::query {
namespace {

// Where the item reader stopped, as a place of the record: `first` is the
// entry's first field, the reader's stop says which of its fields failed.
template <class Reader>
RecordStop stopOf(const Reader& in, std::span<const std::uint8_t> item, RecordField first,
                  std::size_t entry = 0, std::size_t device = 0) {
  RecordStop stop;
  const ReadStop& at = in.stop();
  if (first == RecordField::Scalar) {
    stop.place.scalar = at.field + 1;
  } else {
    first = static_cast<RecordField>(static_cast<int>(first) + at.field);
  }
  stop.place.field = first;
  stop.place.entry = entry;
  stop.place.device = device;
  stop.bytesLeft = item.size() - at.offset;
  return stop;
}

bool decodeDrives(HardwareItemReader& in, std::span<const std::uint8_t> item, MachineRecord& record) {
  std::uint8_t count = 0;
  if (in.readDriveCount(count) != DecodeError::None) {
    record.hardwareStop = stopOf(in, item, RecordField::DriveCount);
    return false;
  }
  record.drives.declared = count;
  for (int i = 0; i < count; ++i) {
    DriveEntry drive;
    if (in.readDrive(drive) != DecodeError::None) {
      record.hardwareStop = stopOf(in, item, RecordField::DriveName, i);
      return false;
    }
    record.drives.entries.push_back(drive);
  }
  return true;
}

bool decodePrinters(HardwareItemReader& in, std::span<const std::uint8_t> item, MachineRecord& record) {
  std::uint8_t count = 0;
  if (in.readPrinterCount(count) != DecodeError::None) {
    record.hardwareStop = stopOf(in, item, RecordField::PrinterCount);
    return false;
  }
  record.printers.declared = count;
  for (int i = 0; i < count; ++i) {
    PrinterEntry printer;
    if (in.readPrinter(printer) != DecodeError::None) {
      record.hardwareStop = stopOf(in, item, RecordField::PrinterName, i);
      return false;
    }
    record.printers.entries.push_back(printer);
  }
  return true;
}

bool decodeDeviceClasses(HardwareItemReader& in, std::span<const std::uint8_t> item, MachineRecord& record) {
  std::uint8_t count = 0;
  if (in.readDeviceClassCount(count) != DecodeError::None) {
    record.hardwareStop = stopOf(in, item, RecordField::DeviceClassCount);
    return false;
  }
  record.deviceClasses.declared = count;
  for (int i = 0; i < count; ++i) {
    DeviceClassEntry deviceClass;
    if (in.readDeviceClass(deviceClass.name, deviceClass.declaredDevices) != DecodeError::None) {
      record.hardwareStop = stopOf(in, item, RecordField::DeviceClassName, i);
      return false;
    }
    deviceClass.firstDevice = record.devices.size();
    record.deviceClasses.entries.push_back(deviceClass);
    DeviceClassEntry& stored = record.deviceClasses.entries.back();
    for (int d = 0; d < stored.declaredDevices; ++d) {
      DeviceEntry device;
      if (in.readDevice(device) != DecodeError::None) {
        record.hardwareStop = stopOf(in, item, RecordField::DeviceDescription, i, d);
        return false;
      }
      record.devices.push_back(device);
      ++stored.devicesRead;
    }
  }
  return true;
}

void decodeHardware(std::span<const std::uint8_t> item, RecordDepth depth, MachineRecord& record) {
  HardwareItemReader in(item);
  if (depth < RecordDepth::ScalarFields) return;
  if (in.readScalars(record.scalars, record.scalarFieldsRead) != DecodeError::None) {
    record.hardwareStop = stopOf(in, item, RecordField::Scalar);
    return;
  }
  if (depth < RecordDepth::Drives || !decodeDrives(in, item, record)) return;
  if (depth < RecordDepth::Printers || !decodePrinters(in, item, record)) return;
  if (depth < RecordDepth::UpTime) return;
  std::string_view upTime;
  if (in.readUpTime(upTime) != DecodeError::None) {
    record.hardwareStop = stopOf(in, item, RecordField::UpTime);
    return;
  }
  record.upTime = upTime;
  if (depth < RecordDepth::DeviceClasses) return;
  decodeDeviceClasses(in, item, record);
}

void decodeSoftware(std::span<const std::uint8_t> item, MachineRecord& record) {
  SoftwareItemReader in(item);
  std::uint16_t count = 0;
  if (in.readProgramCount(count) != DecodeError::None) {
    record.softwareStop = stopOf(in, item, RecordField::ProgramCount);
    return;
  }
  record.software.declared = count;
  record.software.entries.reserve(count);
  for (int i = 0; i < count; ++i) {
    std::string_view name;
    if (in.readProgram(name) != DecodeError::None) {
      record.softwareStop = stopOf(in, item, RecordField::ProgramName, i);
      return;
    }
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
  hardwareStop.reset();
  softwareStop.reset();
}

void DecodeMachineRecord(std::span<const std::uint8_t> file, RecordNeeds needs, MachineRecord& record) {
  record.clear();
  // An item that cannot be found stops at its first field, with nothing left.
  if (needs.hardware >= RecordDepth::ScalarFields) record.hardwareStop = RecordStop{};
  if (needs.software) record.softwareStop = RecordStop{{RecordField::ProgramCount}, 0};
  // The total length is never consulted: the items are found from the bytes
  // after it, each bounded by its own length and by the end of the file.
  MachineRecordParts parts;
  if (splitMachineRecordFile(file, parts) != DecodeError::None) return;
  const InventoryItems items = locateInventoryItems(parts.afterLength);
  if (!items.hardware.located) return;
  record.hardwareStop.reset();
  if (needs.hardware != RecordDepth::None) decodeHardware(items.hardware.bytes, needs.hardware, record);
  // The software item is looked for only behind a whole hardware item.
  if (needs.software && items.software.located) {
    record.softwareStop.reset();
    decodeSoftware(items.software.bytes, record);
  }
}

}  // namespace quorix::query
