#include "machine_record.h"

#include "Common/byte_codec.h"

#include <algorithm>

namespace quorix::query {
namespace {

constexpr std::size_t kHardwareItemOffset = 6;
constexpr std::size_t kHardwareLengthOffset = 4;

// A ByteReader over one item that hands out texts as views into the item.
class ItemReader {
 public:
  explicit ItemReader(std::span<const std::uint8_t> item) : item_(item), reader_(item) {}

  bool text(std::string_view& out) {
    std::uint16_t length = 0;
    if (reader_.readU16(length) != DecodeError::None) return false;
    const std::size_t start = reader_.position();
    if (reader_.skip(length) != DecodeError::None) return false;
    out = std::string_view(reinterpret_cast<const char*>(item_.data() + start), length);
    return true;
  }
  bool u8(std::uint8_t& out) { return reader_.readU8(out) == DecodeError::None; }
  bool u16(std::uint16_t& out) { return reader_.readU16(out) == DecodeError::None; }
  bool u32(std::uint32_t& out) { return reader_.readU32(out) == DecodeError::None; }
  bool f32(float& out) { return reader_.readFloat(out) == DecodeError::None; }

 private:
  std::span<const std::uint8_t> item_;
  ByteReader reader_;
};

// Fields 1 to 17; scalarFieldsRead counts those read whole.
bool decodeScalarFields(ItemReader& in, MachineRecord& record) {
  auto textField = [&](ScalarField field) {
    if (!in.text(record.texts[static_cast<int>(field)])) return false;
    record.scalarFieldsRead = static_cast<int>(field);
    return true;
  };
  auto numberField = [&](ScalarField field, auto& value, auto read) {
    if (!(in.*read)(value)) return false;
    record.scalarFieldsRead = static_cast<int>(field);
    return true;
  };
  return textField(ScalarField::ProcessorName) && textField(ScalarField::ProcessorSpeed) &&
         textField(ScalarField::ProcessorVendor) &&
         numberField(ScalarField::ProcessorCount, record.processorCount, &ItemReader::u16) &&
         numberField(ScalarField::MemorySize, record.memoryMb, &ItemReader::f32) &&
         textField(ScalarField::WindowsName) &&
         numberField(ScalarField::MajorVersion, record.majorVersion, &ItemReader::u32) &&
         numberField(ScalarField::MinorVersion, record.minorVersion, &ItemReader::u32) &&
         numberField(ScalarField::BuildNumber, record.buildNumber, &ItemReader::u32) &&
         textField(ScalarField::ServicePack) && textField(ScalarField::ProductId) &&
         textField(ScalarField::ProductKey) && textField(ScalarField::RegisteredOrganization) &&
         textField(ScalarField::RegisteredOwner) && textField(ScalarField::IpAddress) &&
         textField(ScalarField::ComputerName) && textField(ScalarField::UserName);
}

bool decodeDrives(ItemReader& in, MachineRecord& record) {
  std::uint8_t count = 0;
  if (!in.u8(count)) return false;
  record.drives.declared = count;
  for (int i = 0; i < count; ++i) {
    DriveEntry drive;
    if (!in.text(drive.name) || !in.f32(drive.totalGb) || !in.f32(drive.freeGb) ||
        !in.text(drive.type)) {
      return false;
    }
    record.drives.entries.push_back(drive);
  }
  return true;
}

bool decodePrinters(ItemReader& in, MachineRecord& record) {
  std::uint8_t count = 0;
  if (!in.u8(count)) return false;
  record.printers.declared = count;
  for (int i = 0; i < count; ++i) {
    PrinterEntry printer;
    if (!in.text(printer.name) || !in.text(printer.port) || !in.u8(printer.attribute) ||
        !in.text(printer.location) || !in.text(printer.status)) {
      return false;
    }
    record.printers.entries.push_back(printer);
  }
  return true;
}

bool decodeDeviceClasses(ItemReader& in, MachineRecord& record) {
  std::uint8_t count = 0;
  if (!in.u8(count)) return false;
  record.deviceClasses.declared = count;
  for (int i = 0; i < count; ++i) {
    DeviceClassEntry deviceClass;
    if (!in.text(deviceClass.name) || !in.u8(deviceClass.declaredDevices)) return false;
    deviceClass.firstDevice = record.devices.size();
    record.deviceClasses.entries.push_back(deviceClass);
    DeviceClassEntry& stored = record.deviceClasses.entries.back();
    for (int d = 0; d < stored.declaredDevices; ++d) {
      DeviceEntry device;
      if (!in.text(device.description) || !in.text(device.friendlyName) ||
          !in.text(device.manufacturer) || !in.u32(device.problem) || !in.u32(device.status)) {
        return false;
      }
      record.devices.push_back(device);
      ++stored.devicesRead;
    }
  }
  return true;
}

void decodeHardware(std::span<const std::uint8_t> item, RecordDepth depth, MachineRecord& record) {
  ItemReader in(item);
  if (depth < RecordDepth::ScalarFields || !decodeScalarFields(in, record)) return;
  if (depth < RecordDepth::Drives || !decodeDrives(in, record)) return;
  if (depth < RecordDepth::Printers || !decodePrinters(in, record)) return;
  if (depth < RecordDepth::UpTime) return;
  std::string_view upTime;
  if (!in.text(upTime)) return;
  record.upTime = upTime;
  if (depth < RecordDepth::DeviceClasses) return;
  decodeDeviceClasses(in, record);
}

void decodeSoftware(std::span<const std::uint8_t> item, MachineRecord& record) {
  ItemReader in(item);
  std::uint16_t count = 0;
  if (!in.u16(count)) return;
  record.software.declared = count;
  record.software.entries.reserve(count);
  for (int i = 0; i < count; ++i) {
    std::string_view name;
    if (!in.text(name)) return;
    record.software.entries.push_back(name);
  }
}

// The part of `file` from `offset` that an item of `length` bytes covers,
// cut at the end of the file.
std::span<const std::uint8_t> itemAt(std::span<const std::uint8_t> file, std::size_t offset,
                                     std::size_t length) {
  if (offset > file.size()) return {};
  return file.subspan(offset, std::min(length, file.size() - offset));
}

}  // namespace

bool MachineRecord::allDevicesRead() const {
  if (!deviceClasses.complete()) return false;
  return std::all_of(deviceClasses.entries.begin(), deviceClasses.entries.end(),
                     [](const DeviceClassEntry& c) { return c.complete(); });
}

void MachineRecord::clear() {
  scalarFieldsRead = 0;
  for (std::string_view& t : texts) t = {};
  processorCount = 0;
  memoryMb = 0;
  majorVersion = minorVersion = buildNumber = 0;
  drives.clear();
  printers.clear();
  upTime.reset();
  deviceClasses.clear();
  devices.clear();
  software.clear();
}

void DecodeMachineRecord(std::span<const std::uint8_t> file, RecordNeeds needs, MachineRecord& record) {
  record.clear();
  ByteReader header(file);
  std::uint16_t hardwareLength = 0;
  if (header.skip(kHardwareLengthOffset) != DecodeError::None ||
      header.readU16(hardwareLength) != DecodeError::None) {
    return;
  }
  const auto hardware = itemAt(file, kHardwareItemOffset, hardwareLength);
  if (needs.hardware != RecordDepth::None) decodeHardware(hardware, needs.hardware, record);
  if (!needs.software || hardware.size() < hardwareLength) return;

  ByteReader afterHardware(file.subspan(kHardwareItemOffset + hardwareLength));
  std::uint16_t softwareLength = 0;
  if (afterHardware.readU16(softwareLength) != DecodeError::None) return;
  decodeSoftware(itemAt(file, kHardwareItemOffset + hardwareLength + 2, softwareLength), record);
}

}  // namespace quorix::query
