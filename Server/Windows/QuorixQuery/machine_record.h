// One machine's record file as the filters see it: a u16 total length, the
// u16 item count, the u16 length of the hardware item and the hardware item,
// then the u16 length of the software item and the software item (a u16
// program count and one text per program). Little-endian and packed; a text
// is a u16 length and that many bytes.
//
// Decoding never fails as a whole. A file that is short, or whose lengths run
// past its end, yields every field before the damage and marks the rest as
// missing, so a filter can tell "the field says no" from "the field cannot be
// read". The total length and the item count are never read; the hardware
// item is bounded by its own length and the software item by its own.
//
// Every text is a view into the file bytes the caller keeps alive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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

// The hardware item's first seventeen fields, numbered as the query's
// criteria 1 to 17 test them.
enum class ScalarField : std::uint8_t {
  ProcessorName = 1,
  ProcessorSpeed,
  ProcessorVendor,
  ProcessorCount,
  MemorySize,
  WindowsName,
  MajorVersion,
  MinorVersion,
  BuildNumber,
  ServicePack,
  ProductId,
  ProductKey,
  RegisteredOrganization,
  RegisteredOwner,
  IpAddress,
  ComputerName,
  UserName,
};
inline constexpr int kScalarFieldCount = 17;

struct DriveEntry {
  std::string_view name;
  float totalGb = 0;
  float freeGb = 0;
  std::string_view type;
};

struct PrinterEntry {
  std::string_view name;
  std::string_view port;
  std::uint8_t attribute = 0;
  std::string_view location;
  std::string_view status;
};

struct DeviceEntry {
  std::string_view description;
  std::string_view friendlyName;
  std::string_view manufacturer;
  std::uint32_t problem = 0;
  std::uint32_t status = 0;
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
  int scalarFieldsRead = 0;  // fields 1 .. scalarFieldsRead are valid
  std::string_view texts[kScalarFieldCount + 1];  // indexed by ScalarField
  std::uint16_t processorCount = 0;
  float memoryMb = 0;
  std::uint32_t majorVersion = 0;
  std::uint32_t minorVersion = 0;
  std::uint32_t buildNumber = 0;

  CountedList<DriveEntry, std::uint8_t> drives;
  CountedList<PrinterEntry, std::uint8_t> printers;
  std::optional<std::string_view> upTime;
  CountedList<DeviceClassEntry, std::uint8_t> deviceClasses;
  std::vector<DeviceEntry> devices;  // of all classes, in record order
  CountedList<std::string_view, std::uint16_t> software;

  bool hasField(ScalarField field) const {
    return static_cast<int>(field) <= scalarFieldsRead;
  }
  std::string_view text(ScalarField field) const { return texts[static_cast<int>(field)]; }
  // True when every class and every device of every class was read.
  bool allDevicesRead() const;
  // Forgets every field but keeps the lists' storage for the next record.
  void clear();
};

// Decodes what `needs` asks for from a record file's bytes into `record`
// (cleared first). The views point into `file`.
void DecodeMachineRecord(std::span<const std::uint8_t> file, RecordNeeds needs, MachineRecord& record);

}  // namespace quorix::query
