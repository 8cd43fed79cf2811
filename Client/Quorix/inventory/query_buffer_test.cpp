#include "Client/Quorix/inventory/query_buffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"

namespace quorix::client {
namespace {

using query::testing::TestQuery;

// The same query stated twice: as the pages fill the criteria (after
// trimming) and as the query library's own test builder writes it.
struct SameBytesCase {
  const char* name;
  std::function<void(QueryCriteria&)> fill;
  std::function<void(TestQuery&)> expect;
};
void PrintTo(const SameBytesCase& c, std::ostream* os) { *os << c.name; }


const SameBytesCase kSameBytes[] = {
    {"Defaults", [](QueryCriteria&) {}, [](TestQuery&) {}},
    {"SpeedGetsMhz", [](QueryCriteria& c) { criterion(c, kSlotProcessorSpeed) = "733"; },
     [](TestQuery& q) { q.processorSpeed = "733 MHz"; }},
    {"UpTimeBlanksBeforeOneDigit",
     [](QueryCriteria& c) {
       criterion(c, kSlotUpTimeDays) = "3";
       criterion(c, kSlotUpTimeHours) = "5";
       criterion(c, kSlotUpTimeMinutes) = "12";
     },
     [](TestQuery& q) { q.upTime = " 3 Days,  5 Hours, 12 Minutes"; }},
    {"UpTimeAnyDaysIgnoresHours",
     [](QueryCriteria& c) {
       criterion(c, kSlotUpTimeHours) = "0";
       criterion(c, kSlotUpTimeMinutes) = "0";
     },
     [](TestQuery&) {}},
    {"OnlySecondSoftware", [](QueryCriteria& c) { criterion(c, kSlotSoftware2) = "Office"; },
     [](TestQuery& q) { q.software = {"Office"}; }},
    {"AllSoftwareInOrder",
     [](QueryCriteria& c) {
       criterion(c, kSlotSoftware1) = "A*";
       criterion(c, kSlotSoftware2) = "B";
       criterion(c, kSlotSoftware3) = "";
     },
     [](TestQuery& q) { q.software = {"A*", "B", ""}; }},
    {"ComputerFieldsInWireOrder",
     [](QueryCriteria& c) {
       criterion(c, kSlotComputerName) = "PC1";
       criterion(c, kSlotUserName) = "anna";
       criterion(c, kSlotIpAddress) = "198.18.0.*";
     },
     [](TestQuery& q) {
       q.computerName = "PC1";
       q.userName = "anna";
       q.ipAddress = "198.18.0.*";
     }},
    {"DrivesInWireOrder",
     [](QueryCriteria& c) {
       criterion(c, kSlotDriveCount) = "2";
       criterion(c, kSlotDriveType) = "Hard Drive";
       criterion(c, kSlotDriveLetter) = "C:";
       criterion(c, kSlotDriveFree) = "10";
       criterion(c, kSlotDriveTotal) = "40";
     },
     [](TestQuery& q) {
       q.driveCount = "2";
       q.driveType = "Hard Drive";
       q.driveLetter = "C:";
       q.driveFree = "10";
       q.driveTotal = "40";
     }},
    {"PrintersAroundTheRawByte",
     [](QueryCriteria& c) {
       criterion(c, kSlotPrinterCount) = "1";
       criterion(c, kSlotPrinterType) = "Local";
       criterion(c, kSlotPrinterName) = "HP*";
       criterion(c, kSlotPrinterPort) = "LPT1:";
       criterion(c, kSlotPrinterStatus) = "Ready";
     },
     [](TestQuery& q) {
       q.printerCount = "1";
       q.printerType = "Local";
       q.printerName = "HP*";
       q.printerPort = "LPT1:";
       q.printerStatus = "Ready";
     }},
    {"EverySlotDistinct",
     [](QueryCriteria& c) {
       for (std::size_t i = 0; i < c.criteria.size(); ++i) c.criteria[i] = "v" + std::to_string(i + 1);
       criterion(c, kSlotTotalDiskCapacity) = "never sent";
     },
     [](TestQuery& q) {
       q.processorName = "v1", q.processorSpeed = "v2 MHz", q.processorVendor = "v3";
       q.processorCount = "v4", q.memoryMb = "v5", q.windowsName = "v6", q.majorVersion = "v7";
       q.minorVersion = "v8", q.buildNumber = "v9", q.servicePack = "v10", q.productId = "v11";
       q.productKey = "v12", q.organization = "v13", q.owner = "v14", q.computerName = "v15";
       q.userName = "v16", q.ipAddress = "v17", q.upTime = "v18 Days, v19 Hours, v20 Minutes";
       q.driveCount = "v21", q.driveType = "v22", q.driveLetter = "v23", q.driveFree = "v24";
       q.driveTotal = "v25", q.printerCount = "v27", q.printerType = "v28", q.printerName = "v29";
       q.printerPort = "v30", q.printerStatus = "v31", q.deviceClassCount = "v32";
       q.deviceClass = "v33", q.deviceCount = "v34", q.deviceDescription = "v35";
       q.deviceFriendlyName = "v36", q.deviceManufacturer = "v37", q.deviceProblem = "v38";
       q.deviceStatus = "v39", q.software = {"v40", "v41", "v42"};
     }},
};

class SameBytesTest : public ::testing::TestWithParam<SameBytesCase> {};

TEST_P(SameBytesTest, PackerMatchesTheLibrarysBuilder) {
  QueryCriteria criteria;
  GetParam().fill(criteria);
  TrimCriteria(criteria);
  TestQuery expected;
  GetParam().expect(expected);

  std::vector<std::uint8_t> packed;
  ASSERT_EQ(BuildQueryRequest(criteria, packed), QueryBufferResult::Ok);
  EXPECT_EQ(packed, query::testing::BuildQueryBuffer(expected));
  EXPECT_EQ(QueryRequestSize(criteria), packed.size());
}

INSTANTIATE_TEST_SUITE_P(QueryBuffer, SameBytesTest, ::testing::ValuesIn(kSameBytes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QueryBuffer, DefaultsAreThirtySixAnyTokensTheRawByteAndNoSoftware) {
  std::vector<std::uint8_t> packed;
  ASSERT_EQ(BuildQueryRequest(QueryCriteria{}, packed), QueryBufferResult::Ok);
  ASSERT_EQ(packed.size(), 36u * 3 + 1 + 2);
  // 25 tokens, the raw byte, 11 tokens, the count.
  EXPECT_EQ(packed[25 * 3], 0xFF);
  EXPECT_EQ(packed[0], 1);
  EXPECT_EQ(packed[1], 0);
  EXPECT_EQ(packed[2], '*');
  EXPECT_EQ(packed[packed.size() - 2], 0);
  EXPECT_EQ(packed[packed.size() - 1], 0);
}

struct TrimCase {
  const char* name;
  QuerySlot slot;
  const char* typed;
  const char* trimmed;
};
void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }


const TrimCase kTrims[] = {
    {"BothEnds", kSlotProcessorVendor, " \tIntel \r\n", "Intel"},
    {"OnlyBlanks", kSlotUserName, "   ", ""},
    {"InnerBlanksKept", kSlotWindowsName, " Windows 2000 ", "Windows 2000"},
    {"OneDigitDays", kSlotUpTimeDays, " 3 ", " 3"},
    {"AnyDaysKept", kSlotUpTimeDays, "*", "*"},
    {"TwoDigitDays", kSlotUpTimeDays, "12", "12"},
    {"OneCharacterHours", kSlotUpTimeHours, "5", " 5"},
    {"OneCharacterMinutes", kSlotUpTimeMinutes, "0", " 0"},
    {"TwoDigitMinutes", kSlotUpTimeMinutes, " 45", "45"},
    {"OtherOneDigitSlotUnpadded", kSlotProcessorCount, "2", "2"},
};

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, TrimsAndPadsUpTime) {
  QueryCriteria criteria;
  criterion(criteria, GetParam().slot) = GetParam().typed;
  TrimCriteria(criteria);
  EXPECT_EQ(criterion(criteria, GetParam().slot), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(QueryBuffer, TrimTest, ::testing::ValuesIn(kTrims),
                         [](const auto& info) { return std::string(info.param.name); });

struct LimitCase {
  const char* name;
  QuerySlot slot;
  std::size_t length;
  QueryBufferResult result;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }


// The defaults take 111 bytes: 35 tokens of 3 bytes, the raw byte, the count
// and one token whose text is replaced here.
const LimitCase kLimits[] = {
    {"LargestBufferFits", kSlotComputerName, 0xFFFF - 108 - 2, QueryBufferResult::Ok},
    {"OneByteOverTheBuffer", kSlotComputerName, 0xFFFF - 108 - 1, QueryBufferResult::BufferTooLong},
    {"LongestTokenRefused", kSlotComputerName, 0xFFFF, QueryBufferResult::BufferTooLong},
    {"TokenOverU16", kSlotComputerName, 0x10000, QueryBufferResult::TokenTooLong},
    {"SpeedOverU16WithMhz", kSlotProcessorSpeed, 0xFFFF - 3, QueryBufferResult::TokenTooLong},
    {"SoftwareOverU16", kSlotSoftware3, 0x10000, QueryBufferResult::TokenTooLong},
};

class LimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(LimitTest, RefusesWhatDoesNotFitSixteenBits) {
  QueryCriteria criteria;
  criterion(criteria, GetParam().slot) = std::string(GetParam().length, 'x');
  std::vector<std::uint8_t> packed{1, 2, 3};
  EXPECT_EQ(BuildQueryRequest(criteria, packed), GetParam().result);
  if (GetParam().result == QueryBufferResult::Ok) {
    EXPECT_EQ(packed.size(), 0xFFFFu);
  } else {
    EXPECT_TRUE(packed.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(QueryBuffer, LimitTest, ::testing::ValuesIn(kLimits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::client
