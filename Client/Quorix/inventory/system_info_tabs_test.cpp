#include "Client/Quorix/inventory/system_info_tabs.h"

#include <gtest/gtest.h>

#include <map>

namespace quorix::client {
namespace {

// The cells of a fill as a row-by-row table ("" where nothing is written).
std::vector<std::vector<std::string>> table(const TabContent& t) {
  std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(t.rows),
                                             std::vector<std::string>(static_cast<std::size_t>(t.cols)));
  for (const GridCell& c : t.cells) {
    rows.at(static_cast<std::size_t>(c.row)).at(static_cast<std::size_t>(c.col)) = c.text;
  }
  rows.erase(rows.begin());  // the header row is the format string's
  return rows;
}

PcHardwareInfo officePc() {
  PcHardwareInfo h;
  h.processorId = "x86 Family 6";
  h.processorSpeed = "733 MHz";
  h.processorCount = 1;
  h.memoryMb = 128.0f;
  h.windowsName = "Windows 2000";
  h.windowsMajor = 5;
  h.windowsMinor = 0;
  h.windowsBuild = 2195;
  h.servicePack = "Service Pack 2";
  h.computerName = "DESK1";
  h.upTime = " 3 Days,  5 Hours, 12 Minutes";
  h.drives = {{"A:", 0, 0, "Floppy Drive"},     {"C:", 10.0f, 1.0f, "Hard Drive"}, {"D:", 20.5f, 2.0f, "Hard Drive"},
              {"E:", 0, 0, "CD-ROM Drive"},     {"Z:", 1, 1, "Network Drive"}};
  h.driveCount = 5;
  h.printers = {{"Laser", "LPT1:", 0, "Network", "Ready"}, {"Ink", "USB001", 0, "Local", "Busy"},
                {"Fax", "FAX:", 0, "Other", "Ready"}};
  h.printerCount = 3;
  const auto device = [](const char* desc, const char* friendly, const char* maker, std::uint32_t problem) {
    return PcDeviceNode{friendly, desc, maker, problem, 0};
  };
  h.deviceClasses = {{"Display", {device("Generic VGA", "VGA adapter", "(Standard)", 0), device("Broken", "", "", 28)}},
                     {"usb", {device("Root hub", "", "", 0)}},
                     {"Net", {device("NIC", "eth0", "Intel", 0)}}};
  return h;
}

SystemInfoSource emptyPc() {
  SystemInfoSource s;
  s.hasHardware = s.hasSoftware = true;
  return s;
}

TEST(SystemInfoTabs, GeneralShowsFifteenFactsWithTheirFormats) {
  const PcHardwareInfo h = officePc();
  const auto t = FillTab(kTabGeneral, SourceFromRecords(&h, nullptr), TabStyle::View);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->cols, 3);
  EXPECT_EQ(t->rows, 16);
  EXPECT_EQ(t->fixedRows, 1);
  EXPECT_EQ(t->fixedCols, 1);
  EXPECT_EQ(t->rowHeightMinTwips, 270);
  EXPECT_EQ(t->userResizesColumns, true);
  EXPECT_TRUE(t->mergeFirstColumn);
  EXPECT_EQ(t->formatString, "Class" + std::string(14, ' ') + "|Field" + std::string(43, ' ') + "|Value" +
                                 std::string(74, ' '));
  const auto rows = table(*t);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Processor", "Type", " x86 Family 6"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"Processor", "Number of Processors", " 1"}));
  EXPECT_EQ(rows[4], (std::vector<std::string>{"Memory", "Size", " 128.0 MB"}));
  EXPECT_EQ(rows[6], (std::vector<std::string>{"Windows", "Version Number", " 5.0,2195 Service Pack 2"}));
  EXPECT_EQ(rows[7], (std::vector<std::string>{"Windows", "Product Id", " "}));
  EXPECT_EQ(rows[10][1], "Registered To");
  EXPECT_EQ(rows[11], (std::vector<std::string>{"Computer", "System Name", " DESK1"}));
  EXPECT_EQ(rows[14], (std::vector<std::string>{"Computer", "System Up Time", "  3 Days,  5 Hours, 12 Minutes"}));
}

TEST(SystemInfoTabs, DrivesListFloppiesHardDrivesTheirTotalsThenCdRoms) {
  const PcHardwareInfo h = officePc();
  const auto t = FillTab(kTabDrives, SourceFromRecords(&h, nullptr), TabStyle::View);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->rows, 7);  // five drives + 2: the network drive's row stays empty
  const std::vector<std::vector<std::string>> expected = {
      {"Floppy Drives", " A:", "", ""},
      {"Hard Drives", " C:", " 10.00 GB", " 1.00 GB"},
      {"Hard Drives", " D:", " 20.50 GB", " 2.00 GB"},
      {"Hard Drives", " Total", " 30.50 GB", " 3.00 GB"},
      {"CD-ROM Drive", " E:", "", ""},
      {"", "", "", ""},
  };
  EXPECT_EQ(table(*t), expected);
}

TEST(SystemInfoTabs, PrintersLocalThenNetworkAndAnEmptyRowWithoutPrinters) {
  PcHardwareInfo h = officePc();
  auto t = FillTab(kTabPrinters, SourceFromRecords(&h, nullptr), TabStyle::View);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->rows, 4);
  const auto rows = table(*t);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Local Printers", " Ink", " USB001", " Busy"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"Network Printers", " Laser", " LPT1:", " Ready"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"", "", "", ""}));
  h.printers.clear();
  t = FillTab(kTabPrinters, SourceFromRecords(&h, nullptr), TabStyle::View);
  EXPECT_EQ(t->rows, 2);
  EXPECT_TRUE(t->cells.empty());
}

TEST(SystemInfoTabs, DevicesHideBrokenDevicesAndSystemClassesInAnyCapitals) {
  const PcHardwareInfo h = officePc();
  const auto t = FillTab(kTabDevices, SourceFromRecords(&h, nullptr), TabStyle::View);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->rows, 3);
  const std::vector<std::vector<std::string>> expected = {
      {"Display", " Generic VGA", " VGA adapter", " (Standard)"},
      {"Net", " NIC", " eth0", " Intel"},
  };
  EXPECT_EQ(table(*t), expected);
}

TEST(SystemInfoTabs, SoftwareIsOneColumnWithoutFixedColumnClearedTwice) {
  const PcSoftwareList sw{2, {{"Office"}, {"WinZip"}}};
  const auto t = FillTab(kTabSoftware, SourceFromRecords(nullptr, &sw), TabStyle::View);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->clears, 2);
  EXPECT_EQ(t->cols, 1);
  EXPECT_EQ(t->rows, 3);
  EXPECT_EQ(t->fixedCols, 0);
  EXPECT_EQ(t->formatString, "Softwares" + std::string(139, ' '));
  EXPECT_EQ(table(*t), (std::vector<std::vector<std::string>>{{" Office"}, {" WinZip"}}));
  EXPECT_FALSE(FillTab(kTabGeneral, SourceFromRecords(nullptr, &sw), TabStyle::View));
}

TEST(SystemInfoTabs, MissingRecordsFillNothing) {
  const SystemInfoSource none = SourceFromRecords(nullptr, nullptr);
  for (int tab = 0; tab < kTabCount; ++tab) EXPECT_FALSE(FillTab(tab, none, TabStyle::View)) << tab;
}

TEST(SystemInfoTabs, TheDialogShowsNullTextsAsEmptyCellsAndNameslessClassesNot) {
  ProcessorDetails processor{};
  char speed[] = "733 MHz";
  processor.speed = speed;  // identifier and vendor left null
  InventoryRecords records{};
  records.processor = processor;
  DeviceNode nic{};
  char desc[] = "NIC";
  nic.DeviceDesc = desc;
  DeviceClassNode nameless{};
  nameless.devices = &nic;
  char nodriver[] = "NoDriver";
  DeviceClassNode others{};
  others.className = nodriver;
  others.devices = &nic;
  others.next = &nameless;
  records.deviceClasses = &others;
  const SystemInfoSource source = SourceFromInventory(records);

  const auto general = FillTab(kTabGeneral, source, TabStyle::Dialog);
  ASSERT_TRUE(general);
  EXPECT_FALSE(general->rowHeightMinTwips);
  EXPECT_EQ(table(*general)[0][2], "");          // identifier left null
  EXPECT_EQ(table(*general)[1][2], " 733 MHz");
  EXPECT_EQ(table(*general)[5][2], " ");         // the inline Windows name is always formatted
  const auto devices = FillTab(kTabDevices, source, TabStyle::Dialog);
  ASSERT_TRUE(devices);
  EXPECT_EQ(devices->rows, 2);
  EXPECT_EQ(table(*devices), (std::vector<std::vector<std::string>>{{"Others", " NIC", "", ""}}));
  EXPECT_EQ(FillTab(kTabDrives, source, TabStyle::Dialog)->rows, 2);  // the totals row without drives
  const auto empty = FillTab(kTabDevices, emptyPc(), TabStyle::Dialog);
  EXPECT_EQ(empty->rows, 1);  // only the header in the dialog...
  EXPECT_EQ(FillTab(kTabDevices, emptyPc(), TabStyle::View)->rows, 2);  // ...two in the view
}

TEST(SystemInfoTabs, SelectorTextsAndHeadersDifferBetweenViewAndDialog) {
  EXPECT_STREQ(TabSelectorText(kTabDrives, TabStyle::View), "Drives       ");
  EXPECT_STREQ(TabSelectorText(kTabSoftware, TabStyle::Dialog), "Software  ");
  EXPECT_EQ(TabSelectorWidthTwips(TabStyle::View), 1520);
  EXPECT_EQ(TabSelectorWidthTwips(TabStyle::Dialog), 1403);
  const SystemInfoSource some = emptyPc();
  EXPECT_EQ(FillTab(kTabPrinters, some, TabStyle::Dialog)->formatString,
            FormatString({{"Printers", 24}, {"Name", 47}, {"Printer Path", 28}, {"Status", 18}}));
  EXPECT_EQ(FormatString({{"ab", 4}, {"toolong", 3}}), "ab  |toolong");
}

TEST(NetworkCounts, StartAtZeroAndOthersNeverKeepAnOlderNumber) {
  const NetworkCountTexts initial = InitialCountTexts();
  EXPECT_EQ(initial.windows95, "-  0");
  EXPECT_EQ(initial.others, " 0");
  EXPECT_EQ(initial.total, "0");
  EXPECT_EQ(initial.running, "0");
  const CNetworkPcList empty;
  const NetworkCountTexts none = CountTextsFor(empty);
  EXPECT_EQ(none.windows2000, "- 0");
  EXPECT_EQ(none.others, " 0");
  EXPECT_EQ(none.down, " 0");
}

}  // namespace
}  // namespace quorix::client
