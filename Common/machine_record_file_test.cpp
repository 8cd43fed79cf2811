#include "Common/machine_record_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MachineRecordFile, LengthWordThenTheInventoryAsItCame) {
  Bytes record{9};
  ASSERT_TRUE(writeMachineRecordFile(Bytes{2, 0, 1, 0, 7}, record));
  EXPECT_EQ(record, (Bytes{5, 0, 2, 0, 1, 0, 7}));
  ASSERT_TRUE(writeMachineRecordFile(Bytes{}, record));
  EXPECT_EQ(record, (Bytes{0, 0}));
}

TEST(MachineRecordFile, AnInventoryOverTheLengthWordIsRefusedNotCut) {
  Bytes record{9};
  EXPECT_FALSE(writeMachineRecordFile(Bytes(kMaxInventoryBufferBytes + 1, 0), record));
  EXPECT_EQ(record, Bytes{9});
  ASSERT_TRUE(writeMachineRecordFile(Bytes(kMaxInventoryBufferBytes, 0), record));
  EXPECT_EQ(record.size(), kMaxMachineRecordFileBytes);
  EXPECT_EQ(loadU16(record.data()), 0xFFFFu);
}

struct SplitCase {
  const char* name;
  Bytes file;
  DecodeError error;
  std::uint16_t length;
  std::size_t afterLength;
  bool whole;
  std::size_t inventory;
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class SplitRecordTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitRecordTest, LengthWordAndEverythingAfterIt) {
  const SplitCase& c = GetParam();
  MachineRecordParts parts;
  parts.length = 77;
  ASSERT_EQ(splitMachineRecordFile(c.file, parts), c.error);
  if (c.error != DecodeError::None) {
    EXPECT_EQ(parts.length, 77u);  // left as it was
    return;
  }
  EXPECT_EQ(parts.length, c.length);
  EXPECT_EQ(parts.afterLength.size(), c.afterLength);
  EXPECT_EQ(parts.whole(), c.whole);
  EXPECT_EQ(parts.inventory().size(), c.inventory);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SplitRecordTest,
    ::testing::Values(SplitCase{"Empty", {}, DecodeError::ShortInput, 0, 0, false, 0},
                      SplitCase{"HalfLengthWord", {0x10}, DecodeError::ShortInput, 0, 0, false, 0},
                      SplitCase{"LengthOnly", {0, 0}, DecodeError::None, 0, 0, true, 0},
                      SplitCase{"InventoryCutShort", {0x10, 0, 1, 2, 3}, DecodeError::None, 0x10, 3, false, 3},
                      SplitCase{"Exact", {3, 0, 1, 2, 3}, DecodeError::None, 3, 3, true, 3},
                      SplitCase{"TrailingBytesKeptAfterLength", {2, 0, 1, 2, 3, 4}, DecodeError::None, 2, 4, true,
                                2},
                      SplitCase{"LargestLengthOverAnEmptyRest", {0xFF, 0xFF}, DecodeError::None, 0xFFFF, 0, false,
                                0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix
