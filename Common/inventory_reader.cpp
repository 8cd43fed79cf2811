#include "Common/inventory_reader.h"

#include <algorithm>
#include <string>

#include "Common/inventory_buffer.h"

namespace quorix {

namespace {

// A text read as a view, stored in the caller's text type.
void assignText(std::string& out, std::string_view text) { out.assign(text.data(), text.size()); }
void assignText(std::string_view& out, std::string_view text) { out = text; }

template <class Text>
DecodeError readText(ByteReader& reader, Text& out) {
  std::string_view text;
  const DecodeError e = reader.readString16View(text);
  if (e == DecodeError::None) assignText(out, text);
  return e;
}

// Runs the reads of one entry in order; on the first failure the reader
// goes back to where the entry started and `stop` says which field failed
// and where it began.
class EntryReads {
 public:
  EntryReads(ByteReader& reader, ReadStop& stop) : reader_(reader), start_(reader), stop_(stop) {}

  template <class Text>
  EntryReads& text(Text& out) {
    return step([&] { return readText(reader_, out); });
  }
  EntryReads& u8(std::uint8_t& out) {
    return step([&] { return reader_.readU8(out); });
  }
  EntryReads& u16(std::uint16_t& out) {
    return step([&] { return reader_.readU16(out); });
  }
  EntryReads& u32(std::uint32_t& out) {
    return step([&] { return reader_.readU32(out); });
  }
  EntryReads& f32(float& out) {
    return step([&] { return reader_.readFloat(out); });
  }

  // The first failure, with the reader back at the entry's start; or None.
  DecodeError result() {
    if (error_ != DecodeError::None) reader_ = start_;
    return error_;
  }
  int fieldsRead() const { return fields_; }

 private:
  template <class Read>
  EntryReads& step(Read read) {
    if (error_ == DecodeError::None) {
      const std::size_t fieldStart = reader_.position();
      error_ = read();
      if (error_ == DecodeError::None) {
        ++fields_;
      } else {
        stop_ = {fields_, fieldStart};
      }
    }
    return *this;
  }

  ByteReader& reader_;
  ByteReader start_;
  ReadStop& stop_;
  DecodeError error_ = DecodeError::None;
  int fields_ = 0;
};

// The item starting at offset: its u16 length, then what of its bytes the
// input holds. False when the length itself is missing.
bool locateItem(std::span<const std::uint8_t> input, ByteReader& reader, InventoryItem& item) {
  if (reader.readU16(item.length) != DecodeError::None) return false;
  item.located = true;
  const std::size_t start = reader.position();
  item.throughEnd = input.subspan(start);
  item.bytes = item.throughEnd.first(std::min<std::size_t>(item.length, item.throughEnd.size()));
  return reader.skip(item.bytes.size()) == DecodeError::None;
}

// Room for count entries of at least minimumSize bytes each, so a forged
// count cannot make the reader reserve more than the input could hold.
std::size_t plausibleCount(std::size_t count, std::size_t remaining, std::size_t minimumSize) {
  return std::min(count, remaining / minimumSize);
}

}  // namespace

bool readHardwareItem(std::span<const std::uint8_t> item, InventoryReport& r) {
  HardwareItemReader in(item);
  int fieldsRead = 0;
  if (in.readScalars(static_cast<InventoryScalars<std::string>&>(r), fieldsRead) != DecodeError::None) return false;

  std::uint8_t drives = 0;
  if (in.readDriveCount(drives) != DecodeError::None) return false;
  r.drives.reserve(plausibleCount(drives, in.remaining(), 12));
  for (unsigned i = 0; i < drives; ++i) {
    if (in.readDrive(r.drives.emplace_back()) != DecodeError::None) {
      r.drives.pop_back();
      return false;
    }
  }
  std::uint8_t printers = 0;
  if (in.readPrinterCount(printers) != DecodeError::None) return false;
  r.printers.reserve(plausibleCount(printers, in.remaining(), 9));
  for (unsigned i = 0; i < printers; ++i) {
    if (in.readPrinter(r.printers.emplace_back()) != DecodeError::None) {
      r.printers.pop_back();
      return false;
    }
  }
  if (in.readUpTime(r.upTime) != DecodeError::None) return false;
  std::uint8_t classes = 0;
  if (in.readDeviceClassCount(classes) != DecodeError::None) return false;
  r.deviceClasses.reserve(plausibleCount(classes, in.remaining(), 3));
  for (unsigned c = 0; c < classes; ++c) {
    ReportDeviceClass deviceClass;
    std::uint8_t devices = 0;
    if (in.readDeviceClass(deviceClass.name, devices) != DecodeError::None) return false;
    deviceClass.devices.reserve(plausibleCount(devices, in.remaining(), 14));
    for (unsigned i = 0; i < devices; ++i) {
      if (in.readDevice(deviceClass.devices.emplace_back()) != DecodeError::None) return false;
    }
    r.deviceClasses.push_back(std::move(deviceClass));
  }
  return true;
}

bool readSoftwareItem(std::span<const std::uint8_t> item, InventoryReport& r) {
  SoftwareItemReader in(item);
  std::uint16_t programs = 0;
  if (in.readProgramCount(programs) != DecodeError::None) return false;
  r.software.reserve(plausibleCount(programs, in.remaining(), 2));
  for (unsigned i = 0; i < programs; ++i) {
    std::string name;
    if (in.readProgram(name) != DecodeError::None) return false;
    r.software.push_back(std::move(name));
  }
  return true;
}

InventoryItems locateInventoryItems(std::span<const std::uint8_t> inventory) {
  InventoryItems items;
  ByteReader reader(inventory);
  std::uint16_t count = 0;
  if (reader.readU16(count) != DecodeError::None) return items;
  items.itemCount = count;
  if (!locateItem(inventory, reader, items.hardware) || !items.hardware.whole()) return items;
  locateItem(inventory, reader, items.software);
  return items;
}

DecodeError HardwareItemReader::readCount(std::uint8_t& count) {
  return EntryReads(reader_, stop_).u8(count).result();
}

template <class Text>
DecodeError HardwareItemReader::readScalars(InventoryScalars<Text>& s, int& fieldsRead) {
  EntryReads in(reader_, stop_);
  in.text(s.processorIdentifier).text(s.processorSpeed).text(s.processorVendor);
  in.u16(s.processorCount).f32(s.memoryMB).text(s.windowsName);
  in.u32(s.majorVersion).u32(s.minorVersion).u32(s.buildNumber);
  in.text(s.servicePack).text(s.productId).text(s.productKey).text(s.registeredOrganization);
  in.text(s.registeredOwner).text(s.ipAddress).text(s.computerName).text(s.userName);
  fieldsRead = in.fieldsRead();
  return in.result();
}

template <class Text>
DecodeError HardwareItemReader::readDrive(InventoryDrive<Text>& d) {
  return EntryReads(reader_, stop_).text(d.name).f32(d.totalGB).f32(d.freeGB).text(d.type).result();
}

template <class Text>
DecodeError HardwareItemReader::readPrinter(InventoryPrinter<Text>& p) {
  return EntryReads(reader_, stop_).text(p.name).text(p.port).u8(p.attribute).text(p.location).text(p.status).result();
}

template <class Text>
DecodeError HardwareItemReader::readUpTime(Text& out) {
  return EntryReads(reader_, stop_).text(out).result();
}

template <class Text>
DecodeError HardwareItemReader::readDeviceClass(Text& name, std::uint8_t& devices) {
  return EntryReads(reader_, stop_).text(name).u8(devices).result();
}

template <class Text>
DecodeError HardwareItemReader::readDevice(InventoryDevice<Text>& d) {
  // DeviceDesc first, although the inventory library's node holds FriendlyName first.
  return EntryReads(reader_, stop_)
      .text(d.deviceDesc)
      .text(d.friendlyName)
      .text(d.manufacturer)
      .u32(d.problem)
      .u32(d.status)
      .result();
}

DecodeError SoftwareItemReader::readProgramCount(std::uint16_t& count) {
  return EntryReads(reader_, stop_).u16(count).result();
}

template <class Text>
DecodeError SoftwareItemReader::readProgram(Text& name) {
  return EntryReads(reader_, stop_).text(name).result();
}

// The two text forms every reader uses.
template DecodeError HardwareItemReader::readScalars(InventoryScalars<std::string>&, int&);
template DecodeError HardwareItemReader::readScalars(InventoryScalars<std::string_view>&, int&);
template DecodeError HardwareItemReader::readDrive(InventoryDrive<std::string>&);
template DecodeError HardwareItemReader::readDrive(InventoryDrive<std::string_view>&);
template DecodeError HardwareItemReader::readPrinter(InventoryPrinter<std::string>&);
template DecodeError HardwareItemReader::readPrinter(InventoryPrinter<std::string_view>&);
template DecodeError HardwareItemReader::readUpTime(std::string&);
template DecodeError HardwareItemReader::readUpTime(std::string_view&);
template DecodeError HardwareItemReader::readDeviceClass(std::string&, std::uint8_t&);
template DecodeError HardwareItemReader::readDeviceClass(std::string_view&, std::uint8_t&);
template DecodeError HardwareItemReader::readDevice(InventoryDevice<std::string>&);
template DecodeError HardwareItemReader::readDevice(InventoryDevice<std::string_view>&);
template DecodeError SoftwareItemReader::readProgram(std::string&);
template DecodeError SoftwareItemReader::readProgram(std::string_view&);

const char* describe(InventoryReadError error) {
  switch (error) {
    case InventoryReadError::None: return "no error";
    case InventoryReadError::NoItems: return "no inventory stored";
    case InventoryReadError::BadItemCount: return "item count is not 2";
    case InventoryReadError::ShortInput: return "buffer ends inside a count or length";
    case InventoryReadError::BadItemLength: return "item length runs past the buffer";
    case InventoryReadError::TruncatedItem: return "field runs past the end of its item";
  }
  return "unknown inventory error";
}

InventoryReadError readInventoryBuffer(std::span<const std::uint8_t> bytes, InventoryReport& report) {
  report = InventoryReport{};
  const InventoryItems items = locateInventoryItems(bytes);
  if (!items.itemCount) return InventoryReadError::ShortInput;
  if (*items.itemCount == 0) return InventoryReadError::NoItems;
  if (*items.itemCount != kInventoryItemCount) return InventoryReadError::BadItemCount;

  if (!items.hardware.located) return InventoryReadError::ShortInput;
  if (!items.hardware.whole()) return InventoryReadError::BadItemLength;
  if (!readHardwareItem(items.hardware.bytes, report)) return InventoryReadError::TruncatedItem;

  if (!items.software.located) return InventoryReadError::ShortInput;
  if (!items.software.whole()) return InventoryReadError::BadItemLength;
  if (!readSoftwareItem(items.software.bytes, report)) return InventoryReadError::TruncatedItem;
  return InventoryReadError::None;
}

}  // namespace quorix
