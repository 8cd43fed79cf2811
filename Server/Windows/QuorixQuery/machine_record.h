// One machine's record file (Common/machine_record_file.h) as the filters
// see it, read through the InventoryBuffer's item readers
// (Common/inventory_reader.h) only as far as the query needs.
//
// Decoding never fails as a whole. A file that is short, or whose lengths run
// past its end, yields every field before the damage and marks the rest as
// missing, so a filter can tell "the field says no" from "the field cannot be
// read"; the record also says at which field decoding stopped and how many
// bytes were left there (RecordStop). The total length and the item count
// are never consulted; the hardware item is bounded by its own length and
// the software item by its own.
//
// Every text is a view into the file bytes the caller keeps alive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "Common/inventory_report.h"

namespace quorix::query {

// How far into the hardware item a query needs to decode; each level
// includes those before it.
enum class RecordDepth : std::uint8_t {
  None,
  ScalarFields,   // fields 1 to 17
  Drives,
  Printers,
  UpTime,
  DeviceClasses,
};

struct RecordNeeds {
  RecordDepth hardware = RecordDepth::None;
  bool software = false;
};

// Entries as views into the record file's bytes.
using DriveEntry = InventoryDrive<std::string_view>;
using PrinterEntry = InventoryPrinter<std::string_view>;
using DeviceEntry = InventoryDevice<std::string_view>;

// The fields of a record in the order they follow each other in the file
// (the entries' fields in the order of the Common item readers).
enum class RecordField : std::uint8_t {
  Scalar,  // fields 1 to 17 of the hardware item
  DriveCount,
  DriveName,
  DriveTotalSize,
  DriveFreeSize,
  DriveType,
  PrinterCount,
  PrinterName,
  PrinterPort,
  PrinterAttribute,
  PrinterLocation,
  PrinterStatus,
  UpTime,
  DeviceClassCount,
  DeviceClassName,
  DeviceCount,  // of one class
  DeviceDescription,
  DeviceFriendlyName,
  DeviceManufacturer,
  DeviceProblem,
  DeviceStatus,
  ProgramCount,
  ProgramName,
  End,  // after the last field a walk can reach
};

// One field of one record: which field, and of which entry.
struct RecordPlace {
  RecordField field = RecordField::Scalar;
  int scalar = 1;           // Scalar: the field number, 1 to 17
  std::size_t entry = 0;    // the drive, printer, device class or program
  std::size_t device = 0;   // the device fields: the device within its class

  bool operator==(const RecordPlace&) const = default;
};

// Where decoding stopped because a field ran past the end of its item (or
// the item could not be found at all): the field, and the bytes of the item
// left at its start. Fewer than 2 means not even a text's length was there.
struct RecordStop {
  RecordPlace place;
  std::size_t bytesLeft = 0;
};

struct DeviceClassEntry {
  std::string_view name;
  std::uint8_t declaredDevices = 0;
  std::size_t firstDevice = 0;  // index into MachineRecord::devices
  std::size_t devicesRead = 0;

  bool complete() const { return devicesRead == declaredDevices; }
};

// A list whose count was read, with the entries that could be read after it.
template <class Entry, class Count>
struct CountedList {
  std::optional<Count> declared;
  std::vector<Entry> entries;

  bool complete() const { return declared && entries.size() == *declared; }
  void clear() {
    declared.reset();
    entries.clear();
  }
};

struct MachineRecord {
  // Fields 1 .. scalarFieldsRead of the scalars are valid, numbered by
  // ScalarField as the query's criteria 1 to 17 test them.
  int scalarFieldsRead = 0;
  InventoryScalars<std::string_view> scalars;

  CountedList<DriveEntry, std::uint8_t> drives;
  CountedList<PrinterEntry, std::uint8_t> printers;
  std::optional<std::string_view> upTime;
  CountedList<DeviceClassEntry, std::uint8_t> deviceClasses;
  std::vector<DeviceEntry> devices;  // of all classes, in record order
  CountedList<std::string_view, std::uint16_t> software;
  // Set when decoding of that item stopped before what was asked for.
  std::optional<RecordStop> hardwareStop;
  std::optional<RecordStop> softwareStop;

  bool hasField(ScalarField field) const {
    return static_cast<int>(field) <= scalarFieldsRead;
  }
  // The text of a text field; empty for a number field.
  std::string_view text(ScalarField field) const {
    const std::string_view* value = scalarText(scalars, field);
    return value != nullptr ? *value : std::string_view();
  }
  // True when every class and every device of every class was read.
  bool allDevicesRead() const;
  // Forgets every field but keeps the lists' storage for the next record.
  void clear();
};

// Decodes what `needs` asks for from a record file's bytes into `record`
// (cleared first). The views point into `file`. An empty `file` stands for
// one that could not be read at all: nothing is decoded and each item asked
// for stops at its first field.
void DecodeMachineRecord(std::span<const std::uint8_t> file, RecordNeeds needs, MachineRecord& record);

}  // namespace quorix::query
