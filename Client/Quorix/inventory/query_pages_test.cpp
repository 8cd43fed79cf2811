#include "Client/Quorix/inventory/query_pages.h"

#include <gtest/gtest.h>

#include <set>

namespace quorix::client {
namespace {

TEST(QueryPages, SevenPagesFillEverySlotButTheDeviceCodes) {
  ASSERT_EQ(QueryPages().size(), static_cast<std::size_t>(kQueryPageCount));
  std::set<int> slots;
  for (const QueryPageLayout& page : QueryPages()) {
    for (const QueryField& field : page.fields) EXPECT_TRUE(slots.insert(static_cast<int>(field.slot)).second);
  }
  EXPECT_EQ(slots.size(), 40u);
  EXPECT_EQ(slots.count(kSlotDeviceProblem), 0u);
  EXPECT_EQ(slots.count(kSlotDeviceStatus), 0u);
  EXPECT_EQ(QueryPages()[kPageComputer].fields[4].defaultValue, std::string("0"));
}

TEST(QueryPages, LeavingAPageChecksItsFieldsInOrder) {
  struct Case {
    const char* name;
    int page;
    std::vector<std::pair<std::size_t, const char*>> typed;
    std::optional<std::size_t> failing;
    const char* message;
  };
  const Case cases[] = {
      {"Defaults", kPageProcessor, {}, std::nullopt, ""},
      {"SpeedWithALetter", kPageProcessor, {{1, "7a"}}, 1, "Processor Speed is wrong."},
      {"EmptyCountFails", kPageProcessor, {{3, ""}}, 3, "Number of processors is wrong."},
      {"SpeedBeforeMemory", kPageProcessor, {{1, "x"}, {4, "1.2.3"}}, 1, "Processor Speed is wrong."},
      {"MemoryDecimal", kPageProcessor, {{4, "12."}}, 4, "Memory size is wrong."},
      {"EmptyNameFieldPasses", kPageProcessor, {{0, ""}}, std::nullopt, ""},
      {"DaysCount", kPageComputer, {{3, "2 days"}}, 3, "Computer up time is wrong."},
      {"FreeMemory", kPageDrives, {{4, "."}}, 4, "Drive free memory is wrong."},
      {"Devices", kPageDevice, {{2, "-1"}}, 2, "No of devices is wrong."},
      {"SoftwareIsNeverChecked", kPageSoftware, {{0, ""}}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    PageValues values = DefaultValues(c.page);
    for (const auto& [index, text] : c.typed) values[index] = text;
    const auto failing = FirstFailingField(c.page, values);
    EXPECT_EQ(failing, c.failing) << c.name;
    if (failing) {
      EXPECT_STREQ(QueryPages()[static_cast<std::size_t>(c.page)].fields[*failing].message, c.message) << c.name;
    }
  }
  PageValues spaced = DefaultValues(kPageProcessor);
  spaced[1] = " 733 ";
  EXPECT_FALSE(FirstFailingField(kPageProcessor, spaced));
  EXPECT_EQ(spaced[1], "733");  // the check leaves it trimmed
}

TEST(QueryPages, FieldsGoToTheirSlots) {
  std::vector<PageValues> pages;
  for (int p = 0; p < kQueryPageCount; ++p) pages.push_back(DefaultValues(p));
  pages[kPageComputer][0] = "10.0.0.*";
  pages[kPageDrives][3] = "40";
  pages[kPageSoftware][2] = "WinZip";
  QueryCriteria criteria;
  CopyPagesToCriteria(pages, criteria);
  EXPECT_EQ(criterion(criteria, kSlotIpAddress), "10.0.0.*");
  EXPECT_EQ(criterion(criteria, kSlotDriveTotal), "40");
  EXPECT_EQ(criterion(criteria, kSlotSoftware3), "WinZip");
  EXPECT_EQ(criterion(criteria, kSlotUpTimeHours), "0");
  EXPECT_EQ(criterion(criteria, kSlotTotalDiskCapacity), "*");
}

}  // namespace
}  // namespace quorix::client
