#include "Client/Quorix/inventory/query_result_text.h"

#include <gtest/gtest.h>

#include "Client/Quorix/inventory/query_buffer.h"

namespace quorix::client {
namespace {

TEST(QueryResultSummary, ListsTheAppliedCriteriaBySection) {
  struct Case {
    const char* name;
    std::vector<std::pair<QuerySlot, const char*>> slots;
    const char* summary;
  };
  const Case cases[] = {
      {"Nothing", {}, ""},
      {"MemoryOnly", {{kSlotMemorySize, "128"}}, "\r\nMemory\r\n \tSize : 128"},
      {"ProcessorAndSoftware",
       {{kSlotProcessorSpeed, "733"}, {kSlotProcessorVendor, "Intel"}, {kSlotSoftware2, "WinZip"}},
       "Processor\r\n \tSpeed : 733\r\n \tVendor : Intel\r\nSoftware\r\n \tSoftware 2 : WinZip"},
      {"UpTimeWithoutTheDaysBlank",
       {{kSlotUpTimeDays, " 3"}, {kSlotUpTimeHours, " 5"}, {kSlotUpTimeMinutes, "12"}},
       "\r\nComputer\r\n \tUp Time : 3 Days,  5 Hours, 12 Minutes"},
      {"DrivesTotalBeforeFree",
       {{kSlotDriveFree, "1"}, {kSlotDriveTotal, "9"}},
       "\r\nDrive\r\n \tDrive Total Memory : 9\r\n \tDrive Free Memory : 1"},
      {"ComputerOrder",
       {{kSlotComputerName, "desk"}, {kSlotIpAddress, "10.*"}},
       "\r\nComputer\r\n \tIP Address : 10.*\r\n \tName : desk"},
      {"EmptyValueIsApplied", {{kSlotPrinterName, ""}}, "\r\nPrinter\r\n \tName : "},
  };
  for (const Case& c : cases) {
    QueryCriteria criteria;
    for (const auto& [slot, value] : c.slots) criterion(criteria, slot) = value;
    EXPECT_EQ(BuildSummary(criteria), c.summary) << c.name;
  }
}

TEST(QueryResultList, EveryNameEndsWithOneSemicolonWhateverTheServerSent) {
  struct Case {
    const char* given;
    const char* normalised;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"", "", {}},
      {"PC1;pc2", "PC1;pc2;", {"Pc1", "Pc2"}},
      {"PC1;pc2;", "PC1;pc2;", {"Pc1", "Pc2"}},
      {"a;;;b", "a;b;", {"A", "B"}},
      {";", ";", {""}},
  };
  for (const Case& c : cases) {
    std::string result = c.given;
    NormaliseResultList(result);
    EXPECT_EQ(result, c.normalised) << c.given;
    EXPECT_EQ(ResultListNames(result), c.names) << c.given;
    std::string again = result;
    NormaliseResultList(again);
    EXPECT_EQ(again, result) << "normalising twice adds nothing: " << c.given;
  }
}

}  // namespace
}  // namespace quorix::client
