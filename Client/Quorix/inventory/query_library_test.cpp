// The query library reads the engine's buffers: a folder of machine record
// files, queries packed by the engine, and the names the library keeps.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Client/Quorix/inventory/query_buffer.h"
#include "Server/Windows/QuorixQuery/quorixquerywrapper.h"
#include "Server/Windows/QuorixQuery/testing/machine_fixture.h"

namespace quorix::client {
namespace {

using query::testing::TestMachine;
using quorix::testing::TempFolder;
using query::testing::WriteMachine;

constexpr const char* kAllMachines = "PC1;PC2;PC3";

class QueryLibraryFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    TestMachine pc1;
    pc1.computerName = "PC1";
    pc1.software = {"Office 2000", "Acrobat Reader"};
    TestMachine pc2;
    pc2.computerName = "PC2";
    pc2.processorSpeed = "1000 MHz";
    pc2.upTime = "12 Days, 23 Hours, 5 Minutes";
    pc2.userName = "anna";
    pc2.software = {"Acrobat Reader"};
    TestMachine pc3;
    pc3.computerName = "PC3";
    pc3.windowsName = "Windows XP";
    pc3.upTime = " 0 Days,  1 Hours,  2 Minutes";
    ASSERT_TRUE(WriteMachine(folder_, "PC1", pc1));
    ASSERT_TRUE(WriteMachine(folder_, "PC2", pc2));
    ASSERT_TRUE(WriteMachine(folder_, "PC3", pc3));
    ASSERT_EQ(QuorixQueryInitialize((folder_.path() + "/").c_str()), 0);
  }
  void TearDown() override { QuorixQueryCleanup(); }

  TempFolder folder_;
};

struct LibraryCase {
  const char* name;
  std::function<void(QueryCriteria&)> fill;
  const char* matches;
};
void PrintTo(const LibraryCase& c, std::ostream* os) { *os << c.name; }


const LibraryCase kLibraryCases[] = {
    {"DefaultsMatchEveryPc", [](QueryCriteria&) {}, kAllMachines},
    {"TypedSpeed", [](QueryCriteria& c) { criterion(c, kSlotProcessorSpeed) = " 733 "; }, "PC1;PC3"},
    {"UpTimeOneDigitValuesPadded",
     [](QueryCriteria& c) {
       criterion(c, kSlotUpTimeDays) = "3";
       criterion(c, kSlotUpTimeHours) = "5";
       criterion(c, kSlotUpTimeMinutes) = "12";
     },
     "PC1"},
    {"UpTimeAllOneDigit",
     [](QueryCriteria& c) {
       criterion(c, kSlotUpTimeDays) = "0";
       criterion(c, kSlotUpTimeHours) = "1";
       criterion(c, kSlotUpTimeMinutes) = "2";
     },
     "PC3"},
    {"UserNameAfterComputerName", [](QueryCriteria& c) { criterion(c, kSlotUserName) = "anna"; }, "PC2"},
    {"WindowsName", [](QueryCriteria& c) { criterion(c, kSlotWindowsName) = "Windows XP"; }, "PC3"},
    {"SecondSoftwareOnly", [](QueryCriteria& c) { criterion(c, kSlotSoftware2) = "Office*"; }, "PC1"},
    {"SoftwareNarrowsInTurn",
     [](QueryCriteria& c) {
       criterion(c, kSlotSoftware1) = "Acrobat*";
       criterion(c, kSlotSoftware3) = "Office*";
     },
     "PC1"},
    {"NothingMatches", [](QueryCriteria& c) { criterion(c, kSlotComputerName) = "PC9"; }, ""},
};

class QueryLibraryTest : public QueryLibraryFolder, public ::testing::WithParamInterface<LibraryCase> {};

TEST_P(QueryLibraryTest, LibraryReadsTheEnginesBuffer) {
  QueryCriteria criteria;
  GetParam().fill(criteria);
  TrimCriteria(criteria);
  std::vector<std::uint8_t> packed;
  ASSERT_EQ(BuildQueryRequest(criteria, packed), QueryBufferResult::Ok);
  const char* result =
      QuorixQueryMachineInfo(packed.data(), static_cast<std::uint32_t>(packed.size()), kAllMachines);
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result, GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(QueryBuffer, QueryLibraryTest, ::testing::ValuesIn(kLibraryCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorix::client
