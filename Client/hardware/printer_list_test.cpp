#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collectors.h"
#include "system_facts.h"
#include "testing/fixture_tree.h"
#include "testing/case_names.h"

namespace quorix::hardware {
namespace {

using testing::PrintTo;

using testing::FixtureTree;

struct StatusCase {
  const char* name;
  std::uint32_t status;
  const char* expected;
};

class PrinterStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(PrinterStatusTest, FirstMaskThatMeets) {
  EXPECT_STREQ(printerStatusText(GetParam().status), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bits, PrinterStatusTest,
    ::testing::Values(StatusCase{"Zero", 0, "Unknown"},
                      StatusCase{"Waiting", 0x2000, "Ready"},
                      StatusCase{"PowerSave", 0x1000000, "Ready"},
                      StatusCase{"PausedAndWaitingIsReady", 0x1 | 0x2000, "Ready"},
                      StatusCase{"Printing", 0x400, "Busy"},
                      StatusCase{"PendingDeletion", 0x4, "Busy"},
                      StatusCase{"PaperJamWhilePrinting", 0x8 | 0x400, "Busy"},
                      StatusCase{"Paused", 0x1, "Error"},
                      StatusCase{"DoorOpen", 0x400000, "Error"},
                      StatusCase{"NotAvailable", 0x1000, "Not Available"},
                      StatusCase{"WarmingUp", 0x10000, "Initializing"},
                      StatusCase{"InitializingOnly", 0x8000, "Initializing"},
                      StatusCase{"OfflineOnly", 0x80, "Unknown"},
                      StatusCase{"TonerLowOnly", 0x20000, "Unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CupsCase {
  const char* name;
  int state;
  const char* reasons;
  std::uint32_t expected;
};

class CupsStatusTest : public ::testing::TestWithParam<CupsCase> {};

TEST_P(CupsStatusTest, SpoolerStateAsStatusBits) {
  EXPECT_EQ(printerStatusFromCups(GetParam().state, GetParam().reasons), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    States, CupsStatusTest,
    ::testing::Values(CupsCase{"IdleIsWaiting", 3, "none", 0x2000},
                      CupsCase{"IdleWithoutReasons", 3, "", 0x2000},
                      CupsCase{"Processing", 4, "none", 0x4400},
                      CupsCase{"Stopped", 5, "paused", 0x1},
                      CupsCase{"IdleButOffline", 3, "offline-report", 0x1000},
                      CupsCase{"IdleOutOfPaper", 3, "media-empty-error", 0x10},
                      CupsCase{"ProcessingWithJam", 4, "media-jam-error,door-open-warning",
                               0x8 | 0x400000 | 0x4400},
                      CupsCase{"UnnamedError", 5, "spool-area-full-error", 0x2 | 0x1},
                      CupsCase{"UnnamedReportIgnored", 3, "cups-insecure-filter-warning", 0x2000},
                      CupsCase{"UnknownState", 9, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CupsAttributes, RemoteAndDiscoveredQueuesAreNetworkPrinters) {
  EXPECT_EQ(printerAttributesFromCups(0x0), 0x40u);
  EXPECT_EQ(printerAttributesFromCups(0x801C), 0x40u);  // local with other capabilities
  EXPECT_EQ(printerAttributesFromCups(0x2), 0x10u);
  EXPECT_EQ(printerAttributesFromCups(0x1000000), 0x10u);
}

TEST(Printers, NoPrintersIsAnEmptyListNotAnError) {
  FixtureTree tree;
  PrinterDetails* head = reinterpret_cast<PrinterDetails*>(&tree);
  EXPECT_EQ(collectPrinterDetails(tree.root(), &head), 0);
  EXPECT_EQ(head, nullptr);
}

TEST(Printers, RecordsInSpoolerOrder) {
  FixtureTree tree;
  tree.services.printers = {
      {"Office_Laser", "socket://10.0.0.9:9100", 0x40, 0x2000},
      {"Remote_Color", "ipp://print.example/printers/color", 0x10, 0x1 | 0x2000},
      {"Odd", "file:/dev/null", 0x0, 0x0},
  };
  PrinterDetails* head = nullptr;
  EXPECT_EQ(collectPrinterDetails(tree.root(), &head), 3);
  struct Row {
    std::string name, port, location, status;
    std::uint32_t reserved;
  };
  std::vector<Row> rows;
  for (const PrinterDetails* p = head; p != nullptr; p = p->next) {
    rows.push_back({p->name, p->port, p->location, p->status, p->reserved});
  }
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "Office_Laser");
  EXPECT_EQ(rows[0].port, "socket://10.0.0.9:9100");
  EXPECT_EQ(rows[0].location, "Local");
  EXPECT_EQ(rows[0].status, "Ready");
  EXPECT_EQ(rows[1].location, "Network");
  EXPECT_EQ(rows[1].port, "ipp://print.example/printers/color");
  EXPECT_EQ(rows[1].status, "Ready");
  // Neither flag: no location and no port.
  EXPECT_EQ(rows[2].location, "");
  EXPECT_EQ(rows[2].port, "");
  EXPECT_EQ(rows[2].status, "Unknown");
  for (const Row& row : rows) EXPECT_EQ(row.reserved, 0u);
  releasePrinterDetails(&head);
  EXPECT_EQ(head, nullptr);
  releasePrinterDetails(&head);
}

class PrinterAllocationTest : public ::testing::TestWithParam<long> {};

TEST_P(PrinterAllocationTest, FailureReturnsZeroAndStoresNothing) {
  FixtureTree tree;
  tree.services.printers = {{"A", "usb://a", 0x40, 0}, {"B", "usb://b", 0x40, 0}};
  PrinterDetails* head = nullptr;
  int count = 0;
  {
    const testing::FailingAllocations failing(GetParam());
    count = collectPrinterDetails(tree.root(), &head);
  }
  EXPECT_EQ(count, 0);
  EXPECT_EQ(head, nullptr);
}

INSTANTIATE_TEST_SUITE_P(EachAllocation, PrinterAllocationTest,
                         ::testing::Values(0L, 1L, 2L, 3L, 4L, 5L));

}  // namespace
}  // namespace quorix::hardware
