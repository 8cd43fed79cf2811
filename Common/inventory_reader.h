// The one reader of an InventoryBuffer (layout in inventory_buffer.h), in
// two layers.
//
// locateInventoryItems finds the item count and the two items;
// HardwareItemReader and SoftwareItemReader then walk one item's fields in
// buffer order. Every field is checked against what remains of its item
// before it is read, through the one ByteReader; a field that runs past its
// item is an error, never a read beyond it. Texts come out as copies
// (std::string) or as views into the item (std::string_view), so a reader
// that only filters or picks a field copies nothing.
//
// States of an item reader: each read either takes the whole entry and
// moves past it, or fails and stays where it was (an entry's out value may
// then hold the fields before the failure). Callers stop at the first
// failure and keep what they read before it: the query library filters
// damaged records that way, and the server reads a single field without
// needing the rest of the item to be readable.
//
// After a failed read an item reader tells where it stopped (ReadStop): the
// field of the entry that ran past the item and where that field begins, so
// a caller can say which of its own reads met the end without walking the
// bytes again.
//
// readInventoryBuffer is the whole, strict read on top of both layers.
// Bytes after the last field of an item, or after the software item, are
// ignored everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Common/byte_codec.h"
#include "Common/inventory_report.h"

namespace quorix {

// One item as found in the input.
struct InventoryItem {
  bool located = false;     // its u16 length was read
  std::uint16_t length = 0;  // the length it declares
  std::span<const std::uint8_t> bytes;       // the item, cut at the end of the input
  std::span<const std::uint8_t> throughEnd;  // from the item's first byte to the end of the input

  bool whole() const { return located && bytes.size() == length; }
};

struct InventoryItems {
  std::optional<std::uint16_t> itemCount;  // read, never checked here
  InventoryItem hardware;
  InventoryItem software;  // looked for only after a whole hardware item
};

// Finds what the input holds of the count and the two items. Never fails
// as a whole: a short input leaves what follows it not located.
InventoryItems locateInventoryItems(std::span<const std::uint8_t> inventory);

// Where an item reader's last failed read stopped: the field of the entry
// that ran past the item (0 for the entry's first field; a single count or
// text is an entry of one field) and the item offset at which that field
// begins. Unchanged by reads that succeed.
struct ReadStop {
  int field = 0;
  std::size_t offset = 0;
};

// Walks a hardware item: the seventeen single values, the drives, the
// printers, the up time and the device classes with their devices.
class HardwareItemReader {
 public:
  explicit HardwareItemReader(std::span<const std::uint8_t> item) : reader_(item) {}

  // Fields 1 to 17 in order; fieldsRead counts those read whole (17 on
  // success). Stops at the first field that runs past the item.
  template <class Text>
  DecodeError readScalars(InventoryScalars<Text>& out, int& fieldsRead);
  DecodeError readDriveCount(std::uint8_t& count) { return readCount(count); }
  template <class Text>
  DecodeError readDrive(InventoryDrive<Text>& out);
  DecodeError readPrinterCount(std::uint8_t& count) { return readCount(count); }
  template <class Text>
  DecodeError readPrinter(InventoryPrinter<Text>& out);
  template <class Text>
  DecodeError readUpTime(Text& out);
  DecodeError readDeviceClassCount(std::uint8_t& count) { return readCount(count); }
  // A class's name and the number of its devices, which follow it.
  template <class Text>
  DecodeError readDeviceClass(Text& name, std::uint8_t& devices);
  template <class Text>
  DecodeError readDevice(InventoryDevice<Text>& out);

  std::size_t remaining() const { return reader_.remaining(); }
  const ReadStop& stop() const { return stop_; }

 private:
  DecodeError readCount(std::uint8_t& count);

  ByteReader reader_;
  ReadStop stop_;
};

// Walks a software item: the u16 number of programs, then one name each.
class SoftwareItemReader {
 public:
  explicit SoftwareItemReader(std::span<const std::uint8_t> item) : reader_(item) {}

  DecodeError readProgramCount(std::uint16_t& count);
  template <class Text>
  DecodeError readProgram(Text& name);

  std::size_t remaining() const { return reader_.remaining(); }
  const ReadStop& stop() const { return stop_; }

 private:
  ByteReader reader_;
  ReadStop stop_;
};

enum class InventoryReadError {
  None,
  NoItems,        // item count 0: a machine without a stored inventory
  BadItemCount,   // an item count other than 0 or 2
  ShortInput,     // the buffer ends inside the item count or an item length
  BadItemLength,  // an item length runs past the buffer
  TruncatedItem,  // a field runs past the end of its item
};

const char* describe(InventoryReadError error);

// One item on its own (the bytes of the item, without its length): the
// hardware fields, or the software list, of report. False at the first field
// that runs past the item; report then holds the whole entries read before
// it. Bytes after the last field are ignored.
bool readHardwareItem(std::span<const std::uint8_t> item, InventoryReport& report);
bool readSoftwareItem(std::span<const std::uint8_t> item, InventoryReport& report);

// Fills report from bytes; on an error report holds the whole entries read
// before it.
InventoryReadError readInventoryBuffer(std::span<const std::uint8_t> bytes, InventoryReport& report);

}  // namespace quorix
