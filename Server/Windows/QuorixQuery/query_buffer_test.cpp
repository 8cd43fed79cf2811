// The library reads its queries with the QueryBuffer reader of Common/;
// these rows check that reader against the library's own test builder,
// which writes the layout independently of the Common writer.
#include "Common/query_buffer.h"

#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorix::query {
namespace {

using testing::BuildQueryBuffer;
using testing::TestQuery;

TestQuery everyFieldDistinct() {
  TestQuery q;
  q.processorName = "p1";
  q.userName = "u17";
  q.driveCount = "2";
  q.driveLetter = "c:";
  q.driveTotal = "9.54";
  q.driveFree = "1.5";
  q.driveType = "Hard Drive";
  q.printerCount = "1";
  q.printerName = "hp*";
  q.printerPort = "LPT1:";
  q.printerAttribute = 7;
  q.printerType = "Local";
  q.printerStatus = "Ready";
  q.upTime = " 3 Days*";
  q.deviceClassCount = "4";
  q.deviceClass = "Net";
  q.deviceCount = "1";
  q.deviceDescription = "d";
  q.deviceFriendlyName = "f";
  q.deviceManufacturer = "m";
  q.deviceProblem = "22";
  q.deviceStatus = "11";
  q.software = {"office*", "*"};
  return q;
}

TEST(DecodeQueryBuffer, ReadsEveryTokenInItsPlace) {
  const std::vector<std::uint8_t> bytes = BuildQueryBuffer(everyFieldDistinct());
  QueryRequest r;
  ASSERT_EQ(decodeQueryBuffer(bytes, r), QueryBufferError::None);
  EXPECT_EQ(r.scalar[0], "p1");
  EXPECT_EQ(r.scalar[1], "*");
  EXPECT_EQ(r.scalar[16], "u17");
  EXPECT_EQ(r.drives.count, "2");
  EXPECT_EQ(r.drives.letter, "c:");
  EXPECT_EQ(r.drives.totalSize, "9.54");
  EXPECT_EQ(r.drives.freeSize, "1.5");
  EXPECT_EQ(r.drives.type, "Hard Drive");
  EXPECT_EQ(r.printers.count, "1");
  EXPECT_EQ(r.printers.name, "hp*");
  EXPECT_EQ(r.printers.port, "LPT1:");
  EXPECT_EQ(r.printers.attributeByte, 7);
  EXPECT_EQ(r.printers.type, "Local");
  EXPECT_EQ(r.printers.status, "Ready");
  EXPECT_EQ(r.upTime, " 3 Days*");
  EXPECT_EQ(r.deviceClassCount, "4");
  EXPECT_EQ(r.devices.deviceClass, "Net");
  EXPECT_EQ(r.devices.count, "1");
  EXPECT_EQ(r.devices.description, "d");
  EXPECT_EQ(r.devices.friendlyName, "f");
  EXPECT_EQ(r.devices.manufacturer, "m");
  EXPECT_EQ(r.devices.problem, "22");
  EXPECT_EQ(r.devices.status, "11");
  EXPECT_EQ(r.software, (std::vector<std::string>{"office*", "*"}));
}

TEST(DecodeQueryBuffer, RefusesEveryBufferCutShort) {
  // Every prefix of a valid buffer ends inside or before a required field.
  const std::vector<std::uint8_t> bytes = BuildQueryBuffer(everyFieldDistinct());
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    QueryRequest r;
    EXPECT_EQ(decodeQueryBuffer({bytes.data(), length}, r), QueryBufferError::Short) << "length " << length;
  }
}

TEST(DecodeQueryBuffer, IgnoresBytesAfterTheLastPattern) {
  std::vector<std::uint8_t> bytes = BuildQueryBuffer(everyFieldDistinct());
  bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF});
  QueryRequest r;
  EXPECT_EQ(decodeQueryBuffer(bytes, r), QueryBufferError::None);
}

TEST(DecodeQueryBuffer, RefusesATokenLongerThanTheBuffer) {
  std::vector<std::uint8_t> bytes = BuildQueryBuffer(TestQuery{});
  bytes[0] = 0xFF;  // the first token claims 0xFF01 bytes
  bytes[1] = 0xFF;
  QueryRequest r;
  EXPECT_EQ(decodeQueryBuffer(bytes, r), QueryBufferError::Short);
}

struct SoftwareCountRow {
  const char* name;
  int lowByte;
  std::uint8_t highByte;
  std::size_t patternsWritten;
  std::size_t patternsRead;
};

class SoftwareCountTest : public ::testing::TestWithParam<SoftwareCountRow> {};

TEST_P(SoftwareCountTest, OnlyTheLowByteCountsAsASignedNumber) {
  const SoftwareCountRow& row = GetParam();
  TestQuery q;
  q.software.assign(row.patternsWritten, "x*");
  q.softwareCountOverride = row.lowByte;
  q.softwareCountHighByte = row.highByte;
  QueryRequest r;
  ASSERT_EQ(decodeQueryBuffer(BuildQueryBuffer(q), r), QueryBufferError::None);
  EXPECT_EQ(r.software.size(), row.patternsRead);
}

INSTANTIATE_TEST_SUITE_P(Rows, SoftwareCountTest,
                         ::testing::Values(SoftwareCountRow{"None", 0, 0, 0, 0},
                                           SoftwareCountRow{"Three", 3, 0, 3, 3},
                                           SoftwareCountRow{"HighByteIgnored", 1, 5, 1, 1},
                                           SoftwareCountRow{"Max", 127, 0, 127, 127},
                                           SoftwareCountRow{"NegativeReadsNone", 200, 0, 2, 0},
                                           SoftwareCountRow{"FewerThanWrittenReadsFewer", 1, 0, 3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeQueryBuffer, RefusesACountOfMorePatternsThanFollow) {
  TestQuery q;
  q.software = {"a", "b"};
  q.softwareCountOverride = 3;
  QueryRequest r;
  EXPECT_EQ(decodeQueryBuffer(BuildQueryBuffer(q), r), QueryBufferError::Short);
}

}  // namespace
}  // namespace quorix::query
