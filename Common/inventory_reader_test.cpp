#include "Common/inventory_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "Common/inventory_buffer.h"
#include "Common/inventory_test_reports.h"
#include "Common/byte_codec.h"

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes smallBuffer() {
  Bytes buffer;
  EXPECT_EQ(writeInventoryBuffer(testing::smallReport(), buffer), InventoryWriteResult::Complete);
  return buffer;
}

TEST(InventoryBufferReader, RoundTrip) {
  InventoryReport report;
  ASSERT_EQ(readInventoryBuffer(smallBuffer(), report), InventoryReadError::None);
  EXPECT_EQ(report, testing::smallReport());
}

TEST(InventoryBufferReader, TrailingBytesAreIgnored) {
  Bytes buffer = smallBuffer();
  buffer.push_back(0xEE);
  InventoryReport report;
  EXPECT_EQ(readInventoryBuffer(buffer, report), InventoryReadError::None);
  EXPECT_EQ(report, testing::smallReport());
}

// Offsets into the small buffer: L1 at 2, the hardware item from 4, L2 at
// 150, the program count at 152.
struct MalformedInventory {
  const char* name;
  std::function<void(Bytes&)> damage;
  InventoryReadError expected;
};

void setU16(Bytes& b, std::size_t at, std::uint16_t v) { storeU16(b.data() + at, v); }

class InventoryBufferMalformedTest : public ::testing::TestWithParam<MalformedInventory> {};

TEST_P(InventoryBufferMalformedTest, RefusedWithoutReadingPastTheInput) {
  Bytes buffer = smallBuffer();
  GetParam().damage(buffer);
  InventoryReport report;
  EXPECT_EQ(readInventoryBuffer(buffer, report), GetParam().expected);
}

// Rows print by name (not byte by byte, which would read their padding).
void PrintTo(const MalformedInventory& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Inputs, InventoryBufferMalformedTest,
    ::testing::Values(
        MalformedInventory{"Empty", [](Bytes& b) { b.clear(); }, InventoryReadError::ShortInput},
        MalformedInventory{"OneByte", [](Bytes& b) { b.resize(1); }, InventoryReadError::ShortInput},
        MalformedInventory{"NoItems", [](Bytes& b) { b = {0, 0}; }, InventoryReadError::NoItems},
        MalformedInventory{"ThreeItems", [](Bytes& b) { setU16(b, 0, 3); }, InventoryReadError::BadItemCount},
        MalformedInventory{"NoHardwareLength", [](Bytes& b) { b.resize(3); }, InventoryReadError::ShortInput},
        MalformedInventory{"HardwareLengthPastEnd", [](Bytes& b) { setU16(b, 2, 0xFFFF); },
                      InventoryReadError::BadItemLength},
        MalformedInventory{"CutInsideHardware", [](Bytes& b) { b.resize(60); }, InventoryReadError::BadItemLength},
        MalformedInventory{"HardwareItemTooShort", [](Bytes& b) {
                        // L1 shrunk: the last device fields fall outside the item.
                        setU16(b, 2, 140);
                        b.erase(b.begin() + 4 + 140, b.begin() + 4 + 146);
                      },
                      InventoryReadError::TruncatedItem},
        MalformedInventory{"TextLengthPastItem", [](Bytes& b) { setU16(b, 4, 500); },
                      InventoryReadError::TruncatedItem},
        MalformedInventory{"DriveCountTooLarge", [](Bytes& b) { b[4 + 70] = 200; },
                      InventoryReadError::TruncatedItem},
        MalformedInventory{"NoSoftwareItem", [](Bytes& b) { b.resize(150); }, InventoryReadError::ShortInput},
        MalformedInventory{"SoftwareLengthPastEnd", [](Bytes& b) { setU16(b, 150, 10); },
                      InventoryReadError::BadItemLength},
        MalformedInventory{"ProgramCountTooLarge", [](Bytes& b) { setU16(b, 152, 60000); },
                      InventoryReadError::TruncatedItem}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InventoryBufferReader, DriveCountOffsetIsWhereTheTestsAssumeIt) {
  const Bytes buffer = smallBuffer();
  EXPECT_EQ(buffer[4 + 70], 1u);  // the drive count of the small report
  EXPECT_EQ(loadU16(buffer.data() + 150), 9u);
}

// Locating the items never fails as a whole: each row says how far the
// input reaches.
struct LocateCase {
  const char* name;
  Bytes input;
  bool hasCount;
  bool hardwareLocated;
  std::size_t hardwareBytes;
  bool hardwareWhole;
  bool softwareLocated;
  std::size_t softwareBytes;
  bool softwareWhole;
};

void PrintTo(const LocateCase& c, std::ostream* out) { *out << c.name; }

class LocateItemsTest : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateItemsTest, FindsWhatTheInputHolds) {
  const LocateCase& c = GetParam();
  const InventoryItems items = locateInventoryItems(c.input);
  EXPECT_EQ(items.itemCount.has_value(), c.hasCount);
  EXPECT_EQ(items.hardware.located, c.hardwareLocated);
  EXPECT_EQ(items.hardware.bytes.size(), c.hardwareBytes);
  EXPECT_EQ(items.hardware.whole(), c.hardwareWhole);
  EXPECT_EQ(items.software.located, c.softwareLocated);
  EXPECT_EQ(items.software.bytes.size(), c.softwareBytes);
  EXPECT_EQ(items.software.whole(), c.softwareWhole);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, LocateItemsTest,
    ::testing::Values(LocateCase{"Empty", {}, false, false, 0, false, false, 0, false},
                      LocateCase{"HalfCount", {2}, false, false, 0, false, false, 0, false},
                      LocateCase{"CountOnly", {2, 0}, true, false, 0, false, false, 0, false},
                      LocateCase{"ZeroCount", {0, 0}, true, false, 0, false, false, 0, false},
                      LocateCase{"HalfHardwareLength", {2, 0, 5}, true, false, 0, false, false, 0, false},
                      LocateCase{"HardwareLengthPastEnd", {2, 0, 5, 0, 1, 2}, true, true, 2, false, false, 0,
                                 false},
                      LocateCase{"HardwareOverTheLargestItem", {2, 0, 0xFF, 0xFF, 1}, true, true, 1, false, false,
                                 0, false},
                      LocateCase{"NoSoftwareLength", {2, 0, 2, 0, 1, 2}, true, true, 2, true, false, 0, false},
                      LocateCase{"SoftwareLengthPastEnd", {2, 0, 1, 0, 9, 4, 0, 1}, true, true, 1, true, true, 1,
                                 false},
                      LocateCase{"BothWholeWithTrailingBytes", {2, 0, 1, 0, 9, 2, 0, 0, 0, 0xEE}, true, true, 1,
                                 true, true, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocateItems, ThroughEndReachesPastTheSoftwareLength) {
  const Bytes input{2, 0, 1, 0, 9, 2, 0, 1, 0, 2, 0};
  const InventoryItems items = locateInventoryItems(input);
  ASSERT_TRUE(items.software.whole());
  EXPECT_EQ(items.software.bytes.size(), 2u);
  EXPECT_EQ(items.software.throughEnd.size(), 4u);
}

// One walk through a hardware item with the item readers, in buffer order,
// with texts as views. Returns how many reads succeeded (the seventeen
// single values count as one) and the first failure.
struct Walk {
  int steps = 0;
  int scalarFields = 0;
  DecodeError error = DecodeError::None;
  ReadStop stop;  // where the failure stopped the reader
};

Walk walkHardware(std::span<const std::uint8_t> item) {
  Walk walk;
  HardwareItemReader in(item);
  const auto step = [&](DecodeError e) {
    if (e != DecodeError::None) {
      walk.error = e;
      walk.stop = in.stop();
      return false;
    }
    ++walk.steps;
    return true;
  };
  InventoryScalars<std::string_view> scalars;
  const DecodeError scalarsRead = in.readScalars(scalars, walk.scalarFields);
  if (!step(scalarsRead)) return walk;
  std::uint8_t count = 0;
  if (!step(in.readDriveCount(count))) return walk;
  for (unsigned i = 0; i < count; ++i) {
    InventoryDrive<std::string_view> drive;
    if (!step(in.readDrive(drive))) return walk;
  }
  if (!step(in.readPrinterCount(count))) return walk;
  for (unsigned i = 0; i < count; ++i) {
    InventoryPrinter<std::string_view> printer;
    if (!step(in.readPrinter(printer))) return walk;
  }
  std::string_view upTime;
  if (!step(in.readUpTime(upTime))) return walk;
  if (!step(in.readDeviceClassCount(count))) return walk;
  for (unsigned c = 0; c < count; ++c) {
    std::string_view name;
    std::uint8_t devices = 0;
    if (!step(in.readDeviceClass(name, devices))) return walk;
    for (unsigned i = 0; i < devices; ++i) {
      InventoryDevice<std::string_view> device;
      if (!step(in.readDevice(device))) return walk;
    }
  }
  return walk;
}

Walk walkSoftware(std::span<const std::uint8_t> item) {
  Walk walk;
  SoftwareItemReader in(item);
  std::uint16_t count = 0;
  const auto failed = [&](DecodeError e) {
    walk.error = e;
    walk.stop = in.stop();
    return e != DecodeError::None;
  };
  if (failed(in.readProgramCount(count))) return walk;
  ++walk.steps;
  for (unsigned i = 0; i < count; ++i) {
    std::string_view name;
    if (failed(in.readProgram(name))) return walk;
    ++walk.steps;
  }
  return walk;
}

// The small report's hardware item (146 bytes): the seventeen values end at
// 70, the drive at 95, the printer at 117, the up time at 121, the class
// head at 128, the device at 146. Its software item holds two names.
struct ItemCase {
  const char* name;
  bool software;
  std::function<void(Bytes&)> damage;
  int steps;
  int scalarFields;
  DecodeError error;
  // On a failure: the field of the failed entry and the offset it starts at.
  int stopField = 0;
  std::size_t stopOffset = 0;
};

void PrintTo(const ItemCase& c, std::ostream* out) { *out << c.name; }

class ItemReaderMalformedTest : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ItemReaderMalformedTest, StopsAtTheFirstFieldPastTheItem) {
  const ItemCase& c = GetParam();
  const Bytes buffer = smallBuffer();
  const InventoryItems items = locateInventoryItems(buffer);
  const std::span<const std::uint8_t> whole = c.software ? items.software.bytes : items.hardware.bytes;
  Bytes item(whole.begin(), whole.end());
  c.damage(item);
  const Walk walk = c.software ? walkSoftware(item) : walkHardware(item);
  EXPECT_EQ(walk.steps, c.steps);
  if (!c.software) {
    EXPECT_EQ(walk.scalarFields, c.scalarFields);
  }
  EXPECT_EQ(walk.error, c.error);
  if (c.error != DecodeError::None) {
    EXPECT_EQ(walk.stop.field, c.stopField);
    EXPECT_EQ(walk.stop.offset, c.stopOffset);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Items, ItemReaderMalformedTest,
    ::testing::Values(
        ItemCase{"HardwareWhole", false, [](Bytes&) {}, 9, 17, DecodeError::None},
        ItemCase{"HardwareEmpty", false, [](Bytes& b) { b.clear(); }, 0, 0, DecodeError::ShortInput},
        ItemCase{"FirstTextOverTheItem", false, [](Bytes& b) { setU16(b, 0, 500); }, 0, 0,
                 DecodeError::ShortInput},
        ItemCase{"CutInsideTheVendor", false, [](Bytes& b) { b.resize(12); }, 0, 2, DecodeError::ShortInput, 2, 11},
        ItemCase{"CutAfterTheSingleValues", false, [](Bytes& b) { b.resize(70); }, 1, 17,
                 DecodeError::ShortInput, 0, 70},
        ItemCase{"CutInsideTheDrive", false, [](Bytes& b) { b.resize(90); }, 2, 17, DecodeError::ShortInput, 3, 83},
        ItemCase{"CutBeforeThePrinterCount", false, [](Bytes& b) { b.resize(95); }, 3, 17,
                 DecodeError::ShortInput, 0, 95},
        ItemCase{"CutBeforeTheUpTime", false, [](Bytes& b) { b.resize(117); }, 5, 17, DecodeError::ShortInput, 0, 117},
        ItemCase{"CutInsideTheClassHead", false, [](Bytes& b) { b.resize(126); }, 7, 17,
                 DecodeError::ShortInput, 0, 122},
        ItemCase{"CutInsideTheDevice", false, [](Bytes& b) { b.resize(145); }, 8, 17, DecodeError::ShortInput, 4, 142},
        ItemCase{"DeviceCountOverTheItem", false, [](Bytes& b) { b[127] = 2; }, 9, 17, DecodeError::ShortInput, 0, 146},
        ItemCase{"SoftwareWhole", true, [](Bytes&) {}, 3, 0, DecodeError::None},
        ItemCase{"SoftwareEmpty", true, [](Bytes& b) { b.clear(); }, 0, 0, DecodeError::ShortInput},
        ItemCase{"ProgramCountOverTheItem", true, [](Bytes& b) { setU16(b, 0, 3); }, 3, 0,
                 DecodeError::ShortInput, 0, 9},
        ItemCase{"ProgramNameCut", true, [](Bytes& b) { b.pop_back(); }, 2, 0, DecodeError::ShortInput, 0, 5},
        ItemCase{"ProgramLengthOverTheItem", true, [](Bytes& b) { setU16(b, 2, 0xFFFF); }, 1, 0,
                 DecodeError::ShortInput, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ItemReaders, AFailedEntryLeavesTheReaderAtItsStart) {
  const Bytes buffer = smallBuffer();
  const InventoryItems items = locateInventoryItems(buffer);
  const Bytes item(items.hardware.bytes.begin(), items.hardware.bytes.begin() + 90);
  HardwareItemReader in(item);
  InventoryScalars<std::string> scalars;
  int fields = 0;
  ASSERT_EQ(in.readScalars(scalars, fields), DecodeError::None);
  std::uint8_t count = 0;
  ASSERT_EQ(in.readDriveCount(count), DecodeError::None);
  const std::size_t before = in.remaining();
  ReportDrive drive;
  EXPECT_EQ(in.readDrive(drive), DecodeError::ShortInput);
  EXPECT_EQ(in.remaining(), before);
}

TEST(ItemReaders, ViewsPointIntoTheItemAndCopiesEqualThem) {
  const Bytes buffer = smallBuffer();
  const InventoryItems items = locateInventoryItems(buffer);
  HardwareItemReader views(items.hardware.bytes);
  HardwareItemReader copies(items.hardware.bytes);
  InventoryScalars<std::string_view> viewed;
  InventoryScalars<std::string> copied;
  int fields = 0;
  ASSERT_EQ(views.readScalars(viewed, fields), DecodeError::None);
  ASSERT_EQ(copies.readScalars(copied, fields), DecodeError::None);
  EXPECT_EQ(fields, kScalarFieldCount);
  EXPECT_EQ(static_cast<const void*>(viewed.processorIdentifier.data()),
            static_cast<const void*>(items.hardware.bytes.data() + 2));
  for (int f = 1; f <= kScalarFieldCount; ++f) {
    const auto field = static_cast<ScalarField>(f);
    const std::string_view* view = scalarText(viewed, field);
    const std::string* copy = scalarText(copied, field);
    ASSERT_EQ(view == nullptr, copy == nullptr) << f;
    if (view != nullptr) {
      EXPECT_EQ(*view, *copy) << f;
    }
  }
  EXPECT_EQ(copied, static_cast<const InventoryScalars<std::string>&>(testing::smallReport()));
  EXPECT_EQ(*scalarText(copied, ScalarField::ComputerName), "pc");
  EXPECT_EQ(scalarText(copied, ScalarField::MemorySize), nullptr);
}

}  // namespace
}  // namespace quorix
