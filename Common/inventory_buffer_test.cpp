#include "Common/inventory_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/inventory_reader.h"
#include "Common/inventory_test_reports.h"
#include "Common/byte_codec.h"

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;

void append(Bytes& bytes, std::initializer_list<int> values) {
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
}

void appendText(Bytes& bytes, const std::string& text) {
  bytes.push_back(static_cast<std::uint8_t>(text.size()));
  bytes.push_back(static_cast<std::uint8_t>(text.size() >> 8));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

TEST(InventoryBuffer, SmallReportByteForByte) {
  Bytes expected;
  append(expected, {0x02, 0x00});  // two items
  append(expected, {0x92, 0x00});  // L1 = 146
  appendText(expected, "P6");
  appendText(expected, "9 MHz");
  appendText(expected, "");                         // vendor left null by the library
  append(expected, {0x02, 0x00});                   // two processors
  append(expected, {0x00, 0x00, 0x00, 0x44});       // 512.0f
  appendText(expected, "Linux");
  append(expected, {0x06, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0x01, 0, 0});  // 6, 1, 0x102
  appendText(expected, "sp");
  appendText(expected, "id");
  appendText(expected, "");
  appendText(expected, "");
  appendText(expected, "o");
  appendText(expected, "10.0.0.1");
  appendText(expected, "pc");
  appendText(expected, "u");
  append(expected, {0x01});  // one drive
  appendText(expected, "C:");
  append(expected, {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x80, 0x3E});  // 1.5f, 0.25f
  appendText(expected, "Hard Drive");
  append(expected, {0x01});  // one printer
  appendText(expected, "lp");
  appendText(expected, "");
  append(expected, {0x07});  // reserved byte
  appendText(expected, "Local");
  appendText(expected, "Ready");
  appendText(expected, "up");
  append(expected, {0x01});  // one device class
  appendText(expected, "Net");
  append(expected, {0x01});  // one device: description first
  appendText(expected, "eth");
  appendText(expected, "");
  appendText(expected, "X");
  append(expected, {0x1C, 0, 0, 0, 0x0A, 0, 0, 0});
  append(expected, {0x09, 0x00});  // L2 = 9
  append(expected, {0x02, 0x00});  // two programs
  appendText(expected, "a");
  appendText(expected, "bc");
  ASSERT_EQ(expected.size(), 161u);

  Bytes buffer;
  EXPECT_EQ(writeInventoryBuffer(testing::smallReport(), buffer), InventoryWriteResult::Complete);
  EXPECT_EQ(buffer, expected);
}

TEST(InventoryBuffer, EmptyReportHasZeroCounts) {
  Bytes buffer;
  EXPECT_EQ(writeInventoryBuffer(InventoryReport{}, buffer), InventoryWriteResult::Complete);
  // 13 empty texts, processors, memory, versions, three u8 counts.
  const std::size_t hardware = 13 * 2 + 2 + 4 + 12 + 3;
  ASSERT_EQ(buffer.size(), 6 + hardware + 2);
  EXPECT_EQ(loadU16(buffer.data() + 2), hardware);
  EXPECT_EQ(loadU16(buffer.data() + 4 + hardware), 2u);
  EXPECT_EQ(loadU16(buffer.data() + 6 + hardware), 0u);
}

// Lengths add up for every combination of empty and filled texts.
TEST(InventoryBuffer, LengthsCoverTheBytesWritten) {
  for (int mask = 0; mask < 16; ++mask) {
    InventoryReport r = testing::smallReport();
    if ((mask & 1) != 0) r.processorIdentifier.clear();
    if ((mask & 2) != 0) r.printers[0].port = "ipp://printer.example:631/ipp/print";
    if ((mask & 4) != 0) r.deviceClasses[0].devices[0].friendlyName = "Onboard LAN";
    if ((mask & 8) != 0) r.software.push_back(std::string(300, 'x'));
    Bytes buffer;
    ASSERT_EQ(writeInventoryBuffer(r, buffer), InventoryWriteResult::Complete);
    const std::size_t l1 = loadU16(buffer.data() + 2);
    const std::size_t l2 = loadU16(buffer.data() + 4 + l1);
    EXPECT_EQ(buffer.size(), 6 + l1 + l2) << "mask " << mask;
    InventoryReport back;
    EXPECT_EQ(readInventoryBuffer(buffer, back), InventoryReadError::None);
    EXPECT_EQ(back, r) << "mask " << mask;
  }
}

// A Debian machine's thousands of packages pass 65,535 bytes: whole trailing
// names are left out and the program count matches the names written.
TEST(InventoryBuffer, LongSoftwareListIsTrimmedAtTheLimit) {
  InventoryReport r = testing::smallReport();
  r.software.clear();
  for (int i = 0; i < 4000; ++i) r.software.push_back("package-with-a-long-name-" + std::to_string(i));
  Bytes buffer;
  ASSERT_EQ(writeInventoryBuffer(r, buffer), InventoryWriteResult::Trimmed);
  ASSERT_LE(buffer.size(), kMaxInventoryBufferBytes);
  InventoryReport back;
  ASSERT_EQ(readInventoryBuffer(buffer, back), InventoryReadError::None);
  const std::size_t kept = back.software.size();
  ASSERT_GT(kept, 2000u);
  ASSERT_LT(kept, r.software.size());
  EXPECT_TRUE(std::equal(back.software.begin(), back.software.end(), r.software.begin()));
  // The next name would not have fitted.
  EXPECT_GT(buffer.size() + 2 + r.software[kept].size(), kMaxInventoryBufferBytes);
  const std::size_t l1 = loadU16(buffer.data() + 2);
  EXPECT_EQ(loadU16(buffer.data() + 4 + l1), buffer.size() - 6 - l1);
  EXPECT_EQ(loadU16(buffer.data() + 6 + l1), kept);
}

// The boundary itself: a report that ends exactly at 65,535 bytes is whole;
// one byte more drops the last name.
struct BoundaryCase {
  const char* name;
  std::size_t extraBytes;
  InventoryWriteResult result;
  bool lastKept;
};

// Rows print by name (not byte by byte, which would read their padding).
void PrintTo(const BoundaryCase& row, std::ostream* out) { *out << row.name; }

class InventoryBoundaryTest : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(InventoryBoundaryTest, WholeOrWithoutTheLastName) {
  InventoryReport r = testing::smallReport();
  r.software.clear();
  Bytes base;
  ASSERT_EQ(writeInventoryBuffer(r, base), InventoryWriteResult::Complete);
  // Names of 998 bytes (1,000 with their count) up to the limit.
  const std::size_t room = kMaxInventoryBufferBytes - base.size();
  const std::size_t names = room / 1000;
  for (std::size_t i = 0; i < names; ++i) r.software.push_back(std::string(998, 'a'));
  const std::size_t rest = room - names * 1000;  // room for one last name
  r.software.push_back(std::string(rest - 2 + GetParam().extraBytes, 'z'));

  Bytes buffer;
  EXPECT_EQ(writeInventoryBuffer(r, buffer), GetParam().result);
  EXPECT_EQ(buffer.size(), GetParam().lastKept ? kMaxInventoryBufferBytes
                                                : kMaxInventoryBufferBytes - rest);
  InventoryReport back;
  ASSERT_EQ(readInventoryBuffer(buffer, back), InventoryReadError::None);
  EXPECT_EQ(back.software.size(), names + (GetParam().lastKept ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Limit, InventoryBoundaryTest,
    ::testing::Values(
        BoundaryCase{"ExactlyFull", 0, InventoryWriteResult::Complete, true},
        BoundaryCase{"OneByteOver", 1, InventoryWriteResult::Trimmed, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InventoryBuffer, CountsAreCappedAtTheirFieldWidth) {
  InventoryReport r;
  for (int i = 0; i < 300; ++i) r.drives.push_back({"C:", 1.0f, 1.0f, "Hard Drive"});
  r.deviceClasses.push_back({"USB", {}});
  for (int i = 0; i < 256; ++i) r.deviceClasses[0].devices.push_back({"hub", "", "", 0, 0});
  r.software = {"kept"};
  Bytes buffer;
  EXPECT_EQ(writeInventoryBuffer(r, buffer), InventoryWriteResult::Trimmed);
  InventoryReport back;
  ASSERT_EQ(readInventoryBuffer(buffer, back), InventoryReadError::None);
  EXPECT_EQ(back.drives.size(), 255u);
  ASSERT_EQ(back.deviceClasses.size(), 1u);
  EXPECT_EQ(back.deviceClasses[0].devices.size(), 255u);
  EXPECT_EQ(back.software, std::vector<std::string>{"kept"});  // a count cap is no size cut
}

TEST(InventoryBuffer, OverflowInsideTheDevicesDropsEverythingAfter) {
  InventoryReport r = testing::smallReport();
  for (int c = 0; c < 200; ++c) {
    ReportDeviceClass deviceClass{"Class" + std::to_string(c), {}};
    for (int d = 0; d < 10; ++d) deviceClass.devices.push_back({std::string(40, 'd'), "", "", 0, 0});
    r.deviceClasses.push_back(deviceClass);
  }
  Bytes buffer;
  ASSERT_EQ(writeInventoryBuffer(r, buffer), InventoryWriteResult::Trimmed);
  EXPECT_LE(buffer.size(), kMaxInventoryBufferBytes);
  InventoryReport back;
  ASSERT_EQ(readInventoryBuffer(buffer, back), InventoryReadError::None);
  ASSERT_LT(back.deviceClasses.size(), r.deviceClasses.size());
  const ReportDeviceClass& last = back.deviceClasses.back();
  EXPECT_LE(last.devices.size(), 10u);
  EXPECT_TRUE(back.software.empty());  // trailing entries after the cut are left out
  EXPECT_EQ(back.drives, r.drives);
}

TEST(InventoryBuffer, SingleValuesBeyondTheLimitWriteNothing) {
  InventoryReport r = testing::smallReport();
  r.registeredOwner = std::string(70000, 'o');
  Bytes buffer = {1, 2, 3};
  EXPECT_EQ(writeInventoryBuffer(r, buffer), InventoryWriteResult::TooLarge);
  EXPECT_TRUE(buffer.empty());
}

}  // namespace
}  // namespace quorix
