#include "Client/Quorix/link/inventory_buffer_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Client/Quorix/link/inventory_buffer.h"
#include "Client/Quorix/link/inventory_test_reports.h"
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
struct MalformedCase {
  const char* name;
  std::function<void(Bytes&)> damage;
  InventoryReadError expected;
};

void setU16(Bytes& b, std::size_t at, std::uint16_t v) { storeU16(b.data() + at, v); }

class InventoryBufferMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(InventoryBufferMalformedTest, RefusedWithoutReadingPastTheInput) {
  Bytes buffer = smallBuffer();
  GetParam().damage(buffer);
  InventoryReport report;
  EXPECT_EQ(readInventoryBuffer(buffer, report), GetParam().expected);
}

// Rows print by name (not byte by byte, which would read their padding).
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Inputs, InventoryBufferMalformedTest,
    ::testing::Values(
        MalformedCase{"Empty", [](Bytes& b) { b.clear(); }, InventoryReadError::ShortInput},
        MalformedCase{"OneByte", [](Bytes& b) { b.resize(1); }, InventoryReadError::ShortInput},
        MalformedCase{"NoItems", [](Bytes& b) { b = {0, 0}; }, InventoryReadError::NoItems},
        MalformedCase{"ThreeItems", [](Bytes& b) { setU16(b, 0, 3); }, InventoryReadError::BadItemCount},
        MalformedCase{"NoHardwareLength", [](Bytes& b) { b.resize(3); }, InventoryReadError::ShortInput},
        MalformedCase{"HardwareLengthPastEnd", [](Bytes& b) { setU16(b, 2, 0xFFFF); },
                      InventoryReadError::BadItemLength},
        MalformedCase{"CutInsideHardware", [](Bytes& b) { b.resize(60); }, InventoryReadError::BadItemLength},
        MalformedCase{"HardwareItemTooShort", [](Bytes& b) {
                        // L1 shrunk: the last device fields fall outside the item.
                        setU16(b, 2, 140);
                        b.erase(b.begin() + 4 + 140, b.begin() + 4 + 146);
                      },
                      InventoryReadError::TruncatedItem},
        MalformedCase{"TextLengthPastItem", [](Bytes& b) { setU16(b, 4, 500); },
                      InventoryReadError::TruncatedItem},
        MalformedCase{"DriveCountTooLarge", [](Bytes& b) { b[4 + 70] = 200; },
                      InventoryReadError::TruncatedItem},
        MalformedCase{"NoSoftwareItem", [](Bytes& b) { b.resize(150); }, InventoryReadError::ShortInput},
        MalformedCase{"SoftwareLengthPastEnd", [](Bytes& b) { setU16(b, 150, 10); },
                      InventoryReadError::BadItemLength},
        MalformedCase{"ProgramCountTooLarge", [](Bytes& b) { setU16(b, 152, 60000); },
                      InventoryReadError::TruncatedItem}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InventoryBufferReader, DriveCountOffsetIsWhereTheTestsAssumeIt) {
  const Bytes buffer = smallBuffer();
  EXPECT_EQ(buffer[4 + 70], 1u);  // the drive count of the small report
  EXPECT_EQ(loadU16(buffer.data() + 150), 9u);
}

}  // namespace
}  // namespace quorix
