#include "Client/Quorix/link/inventory_buffer_reader.h"

#include <algorithm>
#include <string>

#include "Client/Quorix/link/inventory_buffer.h"
#include "Common/byte_codec.h"

namespace quorix {

namespace {

// Reads one item's fields; any failed read means the item is cut short.
class ItemReader {
 public:
  explicit ItemReader(std::span<const std::uint8_t> item) : reader_(item) {}

  bool ok() const { return ok_; }
  std::size_t remaining() const { return reader_.remaining(); }

  void text(std::string& out) { check(reader_.readString16(out)); }
  void u8(std::uint8_t& out) { check(reader_.readU8(out)); }
  void u16(std::uint16_t& out) { check(reader_.readU16(out)); }
  void u32(std::uint32_t& out) { check(reader_.readU32(out)); }
  void f32(float& out) { check(reader_.readFloat(out)); }

  // Room for count entries of at least minimumSize bytes each, so a forged
  // count cannot make the reader reserve more than the input could hold.
  std::size_t plausibleCount(std::size_t count, std::size_t minimumSize) const {
    return std::min(count, reader_.remaining() / minimumSize);
  }

 private:
  void check(DecodeError error) {
    if (error != DecodeError::None) ok_ = false;
  }

  ByteReader reader_;
  bool ok_ = true;
};

bool readHardwareItem(ItemReader& in, InventoryReport& r) {
  in.text(r.processorIdentifier);
  in.text(r.processorSpeed);
  in.text(r.processorVendor);
  in.u16(r.processorCount);
  in.f32(r.memoryMB);
  in.text(r.windowsName);
  in.u32(r.majorVersion);
  in.u32(r.minorVersion);
  in.u32(r.buildNumber);
  for (std::string* text : {&r.servicePack, &r.productId, &r.productKey, &r.registeredOrganization,
                            &r.registeredOwner, &r.ipAddress, &r.computerName, &r.userName}) {
    in.text(*text);
  }
  if (!in.ok()) return false;

  std::uint8_t drives = 0;
  in.u8(drives);
  r.drives.reserve(in.plausibleCount(drives, 12));
  for (unsigned i = 0; in.ok() && i < drives; ++i) {
    ReportDrive d;
    in.text(d.name);
    in.f32(d.totalGB);
    in.f32(d.freeGB);
    in.text(d.type);
    if (in.ok()) r.drives.push_back(std::move(d));
  }
  std::uint8_t printers = 0;
  in.u8(printers);
  r.printers.reserve(in.plausibleCount(printers, 9));
  for (unsigned i = 0; in.ok() && i < printers; ++i) {
    ReportPrinter p;
    in.text(p.name);
    in.text(p.port);
    in.u8(p.reserved);
    in.text(p.location);
    in.text(p.status);
    if (in.ok()) r.printers.push_back(std::move(p));
  }
  in.text(r.upTime);
  std::uint8_t classes = 0;
  in.u8(classes);
  r.deviceClasses.reserve(in.plausibleCount(classes, 3));
  for (unsigned c = 0; in.ok() && c < classes; ++c) {
    ReportDeviceClass deviceClass;
    std::uint8_t devices = 0;
    in.text(deviceClass.name);
    in.u8(devices);
    deviceClass.devices.reserve(in.plausibleCount(devices, 14));
    for (unsigned i = 0; in.ok() && i < devices; ++i) {
      ReportDevice d;
      in.text(d.deviceDesc);
      in.text(d.friendlyName);
      in.text(d.manufacturer);
      in.u32(d.problem);
      in.u32(d.status);
      if (in.ok()) deviceClass.devices.push_back(std::move(d));
    }
    if (in.ok()) r.deviceClasses.push_back(std::move(deviceClass));
  }
  return in.ok();
}

bool readSoftwareItem(ItemReader& in, InventoryReport& r) {
  std::uint16_t programs = 0;
  in.u16(programs);
  r.software.reserve(in.plausibleCount(programs, 2));
  for (unsigned i = 0; in.ok() && i < programs; ++i) {
    std::string name;
    in.text(name);
    if (in.ok()) r.software.push_back(std::move(name));
  }
  return in.ok();
}

// The next item: its u16 length and that many bytes.
InventoryReadError takeItem(ByteReader& buffer, std::span<const std::uint8_t> bytes,
                            std::span<const std::uint8_t>& item) {
  std::uint16_t length = 0;
  if (buffer.readU16(length) != DecodeError::None) return InventoryReadError::ShortInput;
  if (buffer.remaining() < length) return InventoryReadError::BadItemLength;
  item = bytes.subspan(buffer.position(), length);
  const DecodeError skipped = buffer.skip(length);
  return skipped == DecodeError::None ? InventoryReadError::None : InventoryReadError::BadItemLength;
}

}  // namespace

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
  ByteReader buffer(bytes);
  std::uint16_t items = 0;
  if (buffer.readU16(items) != DecodeError::None) return InventoryReadError::ShortInput;
  if (items == 0) return InventoryReadError::NoItems;
  if (items != kInventoryItemCount) return InventoryReadError::BadItemCount;

  std::span<const std::uint8_t> hardware;
  if (const InventoryReadError e = takeItem(buffer, bytes, hardware); e != InventoryReadError::None) {
    return e;
  }
  ItemReader hardwareReader(hardware);
  if (!readHardwareItem(hardwareReader, report)) return InventoryReadError::TruncatedItem;

  std::span<const std::uint8_t> software;
  if (const InventoryReadError e = takeItem(buffer, bytes, software); e != InventoryReadError::None) {
    return e;
  }
  ItemReader softwareReader(software);
  if (!readSoftwareItem(softwareReader, report)) return InventoryReadError::TruncatedItem;
  return InventoryReadError::None;
}

}  // namespace quorix
