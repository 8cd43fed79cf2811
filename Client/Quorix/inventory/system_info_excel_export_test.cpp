// The export of PCs' system information, with each PC fetched from a
// scripted server on 127.0.0.1 and the saved workbook read back by
// python3-openpyxl: headings, each PC's lines in order, merged areas when
// merging is on, skipped PCs, and the starts that fail.
#include "Client/Quorix/inventory/system_info_excel_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>

#include "Client/Quorix/inventory/request_test_support.h"
#include "Client/Quorix/inventory/scripted_server.h"
#include "Platform/testing/temp_folder.h"
#include "Platform/workbook/testing/workbook_readback.h"

namespace quorix::client {
namespace {

using testing::Bytes;
using testing::RecordedBoxes;
using testing::ScriptedServer;
using quorix::testing::ReadBook;
using quorix::testing::ReadSheet;

// A PC with something for every rule: drives, printers and device classes
// that are written, and some that are not.
InventoryReport desk1() {
  InventoryReport r;
  r.processorIdentifier = "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz";
  r.processorSpeed = "1800 MHz";
  r.processorVendor = "GenuineIntel";
  r.processorCount = 4;
  r.memoryMB = 7861.25f;
  r.windowsName = "Debian GNU/Linux 12 (bookworm)";
  r.majorVersion = 6;
  r.minorVersion = 1;
  r.buildNumber = 12;
  r.servicePack = "#1 SMP";
  r.productId = "4c4c4544-0042";
  r.registeredOrganization = "Orvane";
  r.registeredOwner = "Office";
  r.ipAddress = "198.18.0.11";
  r.computerName = "desk1";
  r.userName = "anna";
  r.upTime = " 3 Days,  5 Hours, 12 Minutes";
  r.drives = {{"D:", 931.5f, 400.0f, "Hard Drive"},
              {"A:", 0, 0, "Floppy Drive"},
              {"R:", 2.0f, 1.0f, "RAM Disk"},  // no line
              {"E:", 0, 0, "CD-ROM Drive"},
              {"C:", 233.67f, 120.25f, "Hard Drive"}};
  r.printers = {{"HP LaserJet 4250", "ipp://printserver/laser", 0, "Network", "Ready"},
                {"Brother HL-1110", "usb://Brother/HL-1110", 0, "Local", "Busy"},
                {"Shared", "smb://x", 0, "", "Unknown"}};  // no line
  r.deviceClasses = {{"Display", {{"Intel UHD Graphics 620", "card0", "Intel Corporation", 0, 0}}},
                     {"usb", {{"xHCI Host Controller", "usb1", "Linux Foundation", 0, 0}}},  // skipped class
                     {"NoDriver", {{"Unknown device", "", "", 0, 0}}},
                     {"", {{"Nameless", "", "", 0, 0}}},  // no class name: no line
                     {"Mouse", {{"USB Optical Mouse", "mouse0", "Logitech", 0, 0}, {"Broken pad", "", "", 10, 0}}}};
  r.software = {"bash", "LibreOffice 7.4"};
  return r;
}

// A PC without a hard drive and with nothing else but its software.
InventoryReport desk2() {
  InventoryReport r;
  r.processorIdentifier = "P6";
  r.windowsName = "Linux";
  r.drives = {{"E:", 0, 0, "CD-ROM Drive"}};
  r.software = {"vim"};
  return r;
}

struct Line {
  const char* category;
  const char* cls;
  const char* field;
  const char* value;
};

// desk1's lines with every option on, in order.
const Line kDesk1Lines[] = {
    {"General", "Processor", "Type", "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz"},
    {"General", "Processor", "Speed", "1800 MHz"},
    {"General", "Processor", "Vendor", "GenuineIntel"},
    {"General", "Processor", "No Of Processors", "4"},
    {"General", "Memory", "Size", "7861.25"},
    {"General", "Windows", "Version", "Debian GNU/Linux 12 (bookworm)"},
    {"General", "Windows", "Version Number", "6.1,12 #1 SMP"},
    {"General", "Windows", "Product Id", "4c4c4544-0042"},
    {"General", "Windows", "Product Key", ""},
    {"General", "Windows", "Registered Org", "Orvane"},
    {"General", "Windows", "Registered To", "Office"},
    {"General", "Computer", "System Name", "desk1"},
    {"General", "Computer", "User Name", "anna"},
    {"General", "Computer", "IP Address", "198.18.0.11"},
    {"General", "Computer", "System Up Time", " 3 Days,  5 Hours, 12 Minutes"},
    {"Drives", "Floppy Drive", "Drive", "A:"},
    {"Drives", "Floppy Drive", "Total Space", ""},
    {"Drives", "Floppy Drive", "Free Space", ""},
    {"Drives", "Hard Drive", "Drive", "D:"},
    {"Drives", "Hard Drive", "Total Space", "931.50 GB"},
    {"Drives", "Hard Drive", "Free Space", "400.00 GB"},
    {"Drives", "Hard Drive", "Drive", "C:"},
    {"Drives", "Hard Drive", "Total Space", "233.67 GB"},
    {"Drives", "Hard Drive", "Free Space", "120.25 GB"},
    {"Drives", "CD-ROM Drive", "Drive", "E:"},
    {"Drives", "CD-ROM Drive", "Total Space", ""},
    {"Drives", "CD-ROM Drive", "Free Space", ""},
    {"Drives", "Hard Drive(Total)", "Tatal Space", "1165.17 GB"},
    {"Drives", "Hard Drive(Total)", "Free Space", "520.25 GB"},
    {"Printers", "Local", "Name", "Brother HL-1110"},
    {"Printers", "Local", "Printer Path", "usb://Brother/HL-1110"},
    {"Printers", "Local", "Status", "Busy"},
    {"Printers", "Network", "Name", "HP LaserJet 4250"},
    {"Printers", "Network", "Printer Path", "ipp://printserver/laser"},
    {"Printers", "Network", "Status", "Ready"},
    {"Devices", "Display", "Description", "Intel UHD Graphics 620"},
    {"Devices", "Display", "Frindly Name", "card0"},
    {"Devices", "Display", "Manufacturer", "Intel Corporation"},
    {"Devices", "Others", "Description", "Unknown device"},
    {"Devices", "Others", "Frindly Name", ""},
    {"Devices", "Others", "Manufacturer", ""},
    {"Devices", "Mouse", "Description", "USB Optical Mouse"},
    {"Devices", "Mouse", "Frindly Name", "mouse0"},
    {"Devices", "Mouse", "Manufacturer", "Logitech"},
    {"Software", "Software", "Software", "bash"},
    {"Software", "Software", "Software", "LibreOffice 7.4"},
};
constexpr std::uint32_t kDesk1Rows = std::size(kDesk1Lines);

// desk1's merged areas: each class in C, each category in B, the software
// in B to D and the PC in A (rows 2 to 47).
const std::vector<std::string> kDesk1Merges = {
    "C2:C5",   "C7:C12",  "C13:C16", "B2:B16",  "C17:C19", "C20:C25", "C26:C28", "C29:C30", "B17:B30",
    "C31:C33", "C34:C36", "B31:B36", "C37:C39", "C40:C42", "C43:C45", "B37:B45", "B46:D47", "A2:A47",
};

std::string at(char column, std::uint32_t row) { return std::string(1, column) + std::to_string(row); }

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class SystemInfoExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (quorix::testing::pythonWithOpenpyxl().empty()) GTEST_SKIP() << "python3-openpyxl is not installed";
  }

  // The next PC's fetch is answered with reply.
  void serve(const std::string& name, Bytes reply) {
    servers_.push_back(std::make_unique<ScriptedServer>(testing::readExactly(testing::machineInfoRequest(name).size()),
                                                        std::move(reply)));
    ports_.push_back(servers_.back()->port());
  }
  // The next PC's fetch finds no server.
  void serveNothing() { ports_.push_back(testing::closedPort()); }

  std::unique_ptr<SystemInfoExcelExport> exporter() {
    auto e = std::make_unique<SystemInfoExcelExport>(
        [this] {
          std::uint16_t port = testing::closedPort();
          if (!ports_.empty()) {
            port = ports_.front();
            ports_.pop_front();
          }
          return testing::loopbackTarget(port, std::chrono::milliseconds(3000));
        },
        [this](std::unique_ptr<workbook::WorkbookApplication>& out) {
          return workbook::WorkbookApplication::open(out, {temporaryFolder_});
        });
    e->SetOptions(1, 1, 1, 1, 1, 1, 1, 1, 1);
    return e;
  }

  ExportNotify notifyHere() {
    return [this](ExportNotice notice) {
      std::lock_guard lock(mutex_);
      notices_.push_back(notice);
    };
  }
  std::size_t noticeCount() {
    std::lock_guard lock(mutex_);
    return notices_.size();
  }

  // Starts the export and hands it each notice, as its window would, until
  // it is done. False when it did not start or did not end in time.
  bool run(SystemInfoExcelExport& e, const std::vector<std::string>& names, const std::string& path) {
    {
      std::lock_guard lock(mutex_);
      notices_.clear();
    }
    if (e.Start(names, notifyHere(), path) != 1) return false;
    for (std::size_t handled = 0; handled < 4 * names.size() + 4; ++handled) {
      if (!quorix::testing::eventually([&] { return noticeCount() > handled; }, std::chrono::seconds(10))) return false;
      ExportNotice notice;
      {
        std::lock_guard lock(mutex_);
        notice = notices_[handled];
      }
      if (notice == ExportNotice::ExportDone) return !e.exporting();
      EXPECT_EQ(e.OnPcInfoDone(), 1);
    }
    return false;
  }

  ReadSheet readBack(const std::string& path) {
    const ReadBook book = quorix::testing::readWorkbook(path);
    EXPECT_EQ(book.problem, "");
    EXPECT_EQ(book.sheets.size(), 1u);
    return book.sheets.empty() ? ReadSheet{} : book.sheets[0];
  }

  void expectDesk1Lines(const ReadSheet& sheet, std::uint32_t firstRow, bool merged) {
    for (std::uint32_t i = 0; i < kDesk1Rows; ++i) {
      const std::uint32_t row = firstRow + i;
      const Line& line = kDesk1Lines[i];
      SCOPED_TRACE(row);
      // Merged, the software's columns B to D are one cell that shows B.
      const bool software = std::string(line.category) == "Software";
      EXPECT_EQ(sheet.value(at('D', row)), merged && software ? "" : line.field);
      EXPECT_EQ(sheet.value(at('E', row)), line.value);
      if (merged) continue;
      EXPECT_EQ(sheet.value(at('A', row)), "Desk1");
      EXPECT_EQ(sheet.value(at('B', row)), line.category);
      EXPECT_EQ(sheet.value(at('C', row)), line.cls);
    }
  }

  quorix::testing::TempFolder folder_{"qx_excel_export"};
  std::string temporaryFolder_;  // where the workbook application works; empty: the system's
  RecordedBoxes boxes_;
  std::vector<std::unique_ptr<ScriptedServer>> servers_;
  std::deque<std::uint16_t> ports_;
  std::mutex mutex_;
  std::vector<ExportNotice> notices_;
};

TEST_F(SystemInfoExportTest, OnePcWithEveryOptionAndMergeCellsOn) {
  serve("Desk1", testing::machineInfoReply(desk1()));
  auto e = exporter();
  ASSERT_TRUE(run(*e, {"Desk1"}, folder_ / "SystemInfo.xlsx"));
  EXPECT_TRUE(e->outcome().saved);
  EXPECT_TRUE(e->outcome().skipped.empty());
  EXPECT_TRUE(boxes_.texts.empty());
  EXPECT_EQ(servers_[0]->received(), testing::machineInfoRequest("Desk1"));

  const ReadSheet sheet = readBack(folder_ / "SystemInfo.xlsx");
  const char* headings[] = {"PC Name", "Category", "Class", "Field", "Value"};
  for (char c = 'A'; c <= 'E'; ++c) {
    SCOPED_TRACE(c);
    ASSERT_EQ(sheet.cells.count(at(c, 1)), 1u);
    EXPECT_EQ(sheet.cells.at(at(c, 1)).value, headings[c - 'A']);
    EXPECT_TRUE(sheet.cells.at(at(c, 1)).bold);
    EXPECT_FALSE(sheet.cells.at(at(c, 2)).bold);
  }
  expectDesk1Lines(sheet, 2, true);
  EXPECT_EQ(sheet.lastRow(), 1 + kDesk1Rows);
  EXPECT_EQ(sorted(sheet.merges), sorted(kDesk1Merges));
  // Only the first cell of each merged area keeps its text, centred.
  EXPECT_EQ(sheet.value("A2"), "Desk1");
  EXPECT_EQ(sheet.value("A3"), "");
  EXPECT_EQ(sheet.value("B17"), "Drives");
  EXPECT_EQ(sheet.value("C20"), "Hard Drive");
  EXPECT_EQ(sheet.value("C23"), "");
  EXPECT_EQ(sheet.value("B46"), "Software");
  EXPECT_EQ(sheet.value("C46"), "");
  EXPECT_EQ(sheet.value("C6"), "Memory");  // one line: aligned, not merged
  for (const char* cell : {"A2", "B2", "C2", "C6", "B46"}) {
    SCOPED_TRACE(cell);
    EXPECT_EQ(sheet.cells.at(cell).horizontal, "center");
    EXPECT_EQ(sheet.cells.at(cell).vertical, "center");
  }
  EXPECT_EQ(sheet.cells.at("E5").type, 'n');  // the processor count
  EXPECT_EQ(sheet.cells.at("E6").type, 'n');  // the memory
  EXPECT_EQ(sheet.cells.at("E20").type, 's');
  EXPECT_EQ(sheet.selections, std::vector<std::string>{"A2:A47"});
}

TEST_F(SystemInfoExportTest, WithMergeCellsOffEveryLineRepeatsItsPcCategoryAndClass) {
  serve("Desk1", testing::machineInfoReply(desk1()));
  auto e = exporter();
  e->SetOptions(1, 1, 1, 1, 1, 1, 1, 1, 0);
  ASSERT_TRUE(run(*e, {"Desk1"}, folder_ / "flat.xlsx"));
  const ReadSheet sheet = readBack(folder_ / "flat.xlsx");
  expectDesk1Lines(sheet, 2, false);
  EXPECT_TRUE(sheet.merges.empty());
  EXPECT_EQ(sheet.cells.at("A2").horizontal, "-");
  // Nothing was selected after the headings.
  EXPECT_EQ(sheet.selections, std::vector<std::string>{"A1:E1"});
}

// Opened in a spreadsheet program, the headings, classes ("Hard
// Drive(Total)") and values read whole, merged or not.
TEST_F(SystemInfoExportTest, EveryColumnIsWideEnoughForItsTexts) {
  struct Case {
    const char* file;
    int merge;
  };
  for (const Case& c : {Case{"merged.xlsx", 1}, Case{"flat.xlsx", 0}}) {
    SCOPED_TRACE(c.file);
    servers_.clear();
    serve("Desk1", testing::machineInfoReply(desk1()));
    auto e = exporter();
    e->SetOptions(1, 1, 1, 1, 1, 1, 1, 1, c.merge);
    ASSERT_TRUE(run(*e, {"Desk1"}, folder_ / c.file));
    const ReadSheet sheet = readBack(folder_ / c.file);
    ASSERT_EQ(sheet.value("C29"), "Hard Drive(Total)");
    EXPECT_EQ(quorix::testing::columnsCuttingTheirTexts(sheet), std::vector<std::string>{});
  }
}

TEST_F(SystemInfoExportTest, OptionsChooseTheCategoriesAndAPcWithoutHardDrivesGetsZeroTotals) {
  serve("Desk2", testing::machineInfoReply(desk2()));
  auto e = exporter();
  // Only Drives and Software; Merge Cells on, but General writes nothing.
  e->SetOptions(0, 0, 0, 0, 1, 0, 0, 1, 1);
  ASSERT_TRUE(run(*e, {"Desk2"}, folder_ / "some.xlsx"));
  const ReadSheet sheet = readBack(folder_ / "some.xlsx");
  const Line expected[] = {
      {"Drives", "CD-ROM Drive", "Drive", "E:"},
      {"Drives", "CD-ROM Drive", "Total Space", ""},
      {"Drives", "CD-ROM Drive", "Free Space", ""},
      {"Drives", "Hard Drive(Total)", "Tatal Space", "0.00 GB"},
      {"Drives", "Hard Drive(Total)", "Free Space", "0.00 GB"},
      {"Software", "Software", "Software", "vim"},
  };
  for (std::uint32_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const bool software = std::string(expected[i].category) == "Software";
    EXPECT_EQ(sheet.value(at('D', 2 + i)), software ? "" : expected[i].field);  // B7:D7 merged
    EXPECT_EQ(sheet.value(at('E', 2 + i)), expected[i].value);
  }
  EXPECT_EQ(sheet.lastRow(), 7u);
  EXPECT_EQ(sorted(sheet.merges), sorted({"C2:C4", "C5:C6", "B2:B6", "B7:D7", "A2:A7"}));
}

TEST_F(SystemInfoExportTest, APcThatFailsIsSkippedAndNamedAndTheOthersFollowInOrder) {
  serve("Desk1", testing::machineInfoReply(desk1()));
  Bytes cut = testing::machineInfoReply(desk2());
  cut.resize(cut.size() - 3);  // the server closes inside an item
  serve("Lab", cut);
  serve("Spare", {0x08, 0x20, 0x00, 0x00});  // no record on the server: no line
  serve("Desk2", testing::machineInfoReply(desk2()));
  auto e = exporter();
  e->SetOptions(1, 1, 1, 1, 1, 1, 1, 1, 0);
  ASSERT_TRUE(run(*e, {"Desk1", "Lab", "Spare", "Desk2"}, folder_ / "four.xlsx"));

  EXPECT_TRUE(e->outcome().saved);
  EXPECT_EQ(e->outcome().written, 3u);
  EXPECT_EQ(e->outcome().skipped, (std::vector<SkippedPc>{{"Lab", "Quorix server is not responding."}}));
  EXPECT_EQ(SkippedPcsSummary(e->outcome()),
            "The workbook was saved without 1 of the 4 PCs, whose information could not be fetched:\n"
            "Lab: Quorix server is not responding.");
  // The fetch's own box is not shown: the window shows the summary.
  EXPECT_TRUE(boxes_.texts.empty());

  const ReadSheet sheet = readBack(folder_ / "four.xlsx");
  expectDesk1Lines(sheet, 2, false);
  const std::uint32_t desk2First = 2 + kDesk1Rows;
  EXPECT_EQ(sheet.value(at('A', desk2First)), "Desk2");
  EXPECT_EQ(sheet.value(at('C', desk2First)), "Processor");
  for (const auto& [name, cell] : sheet.cells) {
    EXPECT_NE(cell.value, "Lab") << name;
    EXPECT_NE(cell.value, "Spare") << name;
  }
}

TEST_F(SystemInfoExportTest, WhenTheServerCannotBeReachedTheRestIsSkippedAndNothingIsSaved) {
  ASSERT_TRUE(folder_.writeFile("kept.xlsx", {'o', 'l', 'd'}));
  serveNothing();
  auto e = exporter();
  std::vector<std::string> names;
  for (int i = 1; i <= 30; ++i) names.push_back("pc" + std::to_string(i));
  ASSERT_TRUE(run(*e, names, folder_ / "kept.xlsx"));
  EXPECT_FALSE(e->outcome().saved);
  ASSERT_EQ(e->outcome().skipped.size(), 30u);
  EXPECT_EQ(e->outcome().skipped[29], (SkippedPc{"pc30", "Socket Error. Unable to Connect."}));
  const std::string summary = SkippedPcsSummary(e->outcome());
  EXPECT_EQ(summary.rfind("No PC's information could be fetched, so the workbook was not saved:\n"
                          "pc1: Socket Error. Unable to Connect.\n",
                          0),
            0u);
  EXPECT_NE(summary.find("\npc20: Socket Error. Unable to Connect.\n... and 10 more."), std::string::npos);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(platform::readWholeFile(folder_ / "kept.xlsx", 100, bytes).ok());
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  EXPECT_TRUE(boxes_.texts.empty());
}

TEST_F(SystemInfoExportTest, AStartThatFailsShowsWhyAndTheNextWritesEachPcOnce) {
  auto e = exporter();
  e->SetOptions(1, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(e->Start({}, notifyHere(), folder_ / "x.xlsx"), 0);  // no PC
  temporaryFolder_ = folder_ / "no temporary folder";
  EXPECT_EQ(e->Start({"Desk2"}, notifyHere(), folder_ / "x.xlsx"), 0);
  EXPECT_EQ(boxes_.texts, std::vector<std::string>{"Unable to locate Excel."});
  EXPECT_EQ(boxes_.icons, std::vector<platform::MessageBoxIcon>{platform::MessageBoxIcon::None});
  EXPECT_FALSE(e->exporting());
  EXPECT_EQ(noticeCount(), 0u);
  EXPECT_TRUE(servers_.empty());

  temporaryFolder_.clear();
  serve("Desk2", testing::machineInfoReply(desk2()));
  ASSERT_TRUE(run(*e, {"Desk2"}, folder_ / "again.xlsx"));
  const ReadSheet sheet = readBack(folder_ / "again.xlsx");
  EXPECT_EQ(sheet.lastRow(), 5u);  // four processor lines, once
  EXPECT_EQ(sheet.value("A5"), "Desk2");
}

TEST_F(SystemInfoExportTest, RowsCountPastSixteenBitsAndAWorksheetThatOverflowsSavesNothing) {
  auto e = exporter();
  ASSERT_TRUE(e->StartExcel());
  PcSoftwareList many;
  many.programs.resize(70'000, PcSoftwareNode{"x"});
  e->WritePc("big", nullptr, &many);
  EXPECT_EQ(e->nextRow(), 70'002u);
  EXPECT_TRUE(boxes_.texts.empty());

  many.programs.resize(3);
  std::uint32_t row = workbook::kMaxRows - 1;
  e->WriteSoftware("last", many, row);  // the third line has no row left
  e->FinishWorkbook();
  EXPECT_FALSE(e->outcome().saved);
  ASSERT_EQ(boxes_.texts.size(), 1u);
  EXPECT_EQ(boxes_.texts[0],
            "The workbook could not be written, so it was not saved.\n"
            "A worksheet holds at most 1048576 rows and 16384 columns.");
}

}  // namespace
}  // namespace quorix::client
