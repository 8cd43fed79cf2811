// The licence table's export, read back by python3-openpyxl (a table of
// 66,000 titles in this process): the headings, one line per title in
// order, "Unlimited" licences, and the marks of the titles over their
// licences (bold and red) or their alert limit (bold).
#include "Client/Quorix/inventory/licence_excel_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Client/Quorix/inventory/request_test_support.h"
#include "Platform/testing/temp_folder.h"
#include "Platform/workbook/testing/workbook_readback.h"
#include "Platform/workbook/testing/xlsx_texts.h"

namespace quorix::client {
namespace {

using quorix::testing::ReadBook;
using quorix::testing::ReadSheet;

class LicenceExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (quorix::testing::pythonWithOpenpyxl().empty()) GTEST_SKIP() << "python3-openpyxl is not installed";
  }
  ReadSheet exportAndRead(const std::vector<LicenceRecord>& records) {
    LicenceExcelExport exporter;
    EXPECT_EQ(exporter.SetRecords(records), 1);
    EXPECT_TRUE(exporter.Export(folder_ / "LicenceData.xlsx"));
    exporter.ClearRecords();
    const ReadBook book = quorix::testing::readWorkbook(folder_ / "LicenceData.xlsx");
    EXPECT_EQ(book.problem, "");
    EXPECT_EQ(book.sheets.size(), 1u);
    return book.sheets.empty() ? ReadSheet{} : book.sheets[0];
  }

  quorix::testing::TempFolder folder_{"qx_licence_export"};
  testing::RecordedBoxes boxes_;
};

TEST_F(LicenceExportTest, EachTitleIsOneLineMarkedByItsCounts) {
  const std::vector<LicenceRecord> table = {
      {1, "LibreOffice 7.4", 12, 10, 20, "ACCOUNTS;desk1;"},     // over its licences
      {0, "Mozilla Firefox", 12, kUnlimitedLicences, 20, "desk1;"},  // unlimited, within its limit
      {1, "Thunderbird", 6, 10, 5, "desk1;desk2;"},               // over its alert limit
      {2, "WinZip", 5, 5, 5, ""},                                 // equal to both; flag 2 is no "Yes"
      {1, "GIMP", 11, 10, 10, "lab;"},                            // over both
      {0, "Vim", 4, kUnlimitedLicences, 3, "lab;"},               // unlimited, over its alert limit
      {0, "Emacs", 9, 1, kUnlimitedLicences, "lab;"},              // limit 0xFFFFFFFF marks nothing
  };
  const ReadSheet sheet = exportAndRead(table);
  EXPECT_TRUE(boxes_.texts.empty());
  const char* headings[] = {"Software", "Installations", "Licences", "Alert Limit", "Alert", "Installed PCs"};
  for (char c = 'A'; c <= 'F'; ++c) {
    SCOPED_TRACE(c);
    const std::string cell = std::string(1, c) + "1";
    EXPECT_EQ(sheet.value(cell), headings[c - 'A']);
    EXPECT_TRUE(sheet.cells.at(cell).bold);
  }
  struct Expect {
    const char* licences;
    const char* limit;
    const char* alert;
    bool bold;
    bool red;
  } expected[] = {
      {"10", "20", "Yes", true, true},   {"Unlimited", "20", "No", false, false}, {"10", "5", "Yes", true, false},
      {"5", "5", "No", false, false},    {"10", "10", "Yes", true, true},         {"Unlimited", "3", "No", true, false},
      {"1", "-1", "No", true, true},
  };
  ASSERT_EQ(sheet.lastRow(), 1 + std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const std::string row = std::to_string(i + 2);
    SCOPED_TRACE(table[i].name);
    EXPECT_EQ(sheet.value("A" + row), table[i].name);
    EXPECT_EQ(sheet.value("B" + row), std::to_string(table[i].installations));
    EXPECT_EQ(sheet.value("C" + row), expected[i].licences);
    EXPECT_EQ(sheet.cells.at("C" + row).type, table[i].licences == kUnlimitedLicences ? 's' : 'n');
    EXPECT_EQ(sheet.value("D" + row), expected[i].limit);
    EXPECT_EQ(sheet.value("E" + row), expected[i].alert);
    EXPECT_EQ(sheet.value("F" + row), table[i].machineList);
    for (const char* column : {"A", "B", "C", "D", "E"}) {
      const quorix::testing::ReadCell& cell = sheet.cells.at(column + row);
      EXPECT_EQ(cell.bold, expected[i].bold) << column;
      EXPECT_EQ(cell.colour, expected[i].red ? "FF0000" : "-") << column;
    }
  }
  EXPECT_TRUE(sheet.merges.empty());
}

// Opened in a spreadsheet program, every heading and value reads whole: each
// column as wide as its longest text, a very long one (the PCs of a title
// installed everywhere) capped.
TEST_F(LicenceExportTest, EveryColumnIsWideEnoughForItsTexts) {
  std::string everywhere;
  for (int pc = 1; pc <= 40; ++pc) everywhere += "desk" + std::to_string(pc) + ";";
  const ReadSheet sheet = exportAndRead({
      {1, "Microsoft Visual C++ 2015-2022 Redistributable (x64)", 12, 10, 20, "ACCOUNTS;desk1;"},
      {0, "Vim", 4294967, kUnlimitedLicences, 3, everywhere},
  });
  EXPECT_EQ(quorix::testing::columnsCuttingTheirTexts(sheet), std::vector<std::string>{});
  ASSERT_EQ(sheet.columnWidths.count("F"), 1u);
  EXPECT_LE(sheet.columnWidths.at("F"), 81.0);
  EXPECT_LT(sheet.columnWidths.at("E"), 12.0);  // "Alert", "Yes", "No"
}

TEST_F(LicenceExportTest, CodePageTextOfTheTableIsWrittenAsItsCharacters) {
  const ReadSheet sheet = exportAndRead({{0, "Caf\xe9 \x93Pro\x94 \x96 \x80", 1, 2, 3, "b\xfcro\x85;"}});
  EXPECT_EQ(sheet.value("A2"), "Caf\u00e9 \u201cPro\u201d \u2013 \u20ac");
  EXPECT_EQ(sheet.value("F2"), "b\u00fcro\u2026;");
}

TEST_F(LicenceExportTest, AnEmptyTableGivesTheHeadingsAlone) {
  const ReadSheet sheet = exportAndRead({});
  EXPECT_EQ(sheet.lastRow(), 1u);
  EXPECT_EQ(sheet.cells.size(), 6u);
}

// Read in this process (minizip and expat): openpyxl takes minutes for a
// sheet this long on a busy machine.
TEST_F(LicenceExportTest, MoreTitlesThanSixteenBitRowsHoldAreAllWritten) {
  std::vector<LicenceRecord> table(66'000, LicenceRecord{0, "t", 1, 2, 3, ""});
  table.back().name = "last";
  LicenceExcelExport exporter;
  ASSERT_EQ(exporter.SetRecords(table), 1);
  ASSERT_TRUE(exporter.Export(folder_ / "LicenceData.xlsx"));
  const quorix::testing::XlsxTexts sheet = quorix::testing::readXlsxTexts(folder_ / "LicenceData.xlsx");
  ASSERT_EQ(sheet.problem, "");
  unsigned lastRow = 0;
  for (const auto& [name, text] : sheet.cells) {
    lastRow = std::max(lastRow, static_cast<unsigned>(std::stoul(name.substr(name.find_first_of("0123456789")))));
  }
  EXPECT_EQ(lastRow, 66'001u);
  unsigned titles = 0;
  for (unsigned row = 2; row <= 66'001; ++row) {
    const auto title = sheet.cells.find("A" + std::to_string(row));
    titles += title != sheet.cells.end() && title->second == (row == 66'001 ? "last" : "t") ? 1 : 0;
  }
  EXPECT_EQ(titles, 66'000u) << "titles missing or out of place";
}

TEST_F(LicenceExportTest, AFailedSaveSaysWhyAndReturnsFalse) {
  LicenceExcelExport exporter;
  ASSERT_EQ(exporter.SetRecords({{1, "GIMP", 1, 1, 1, ""}}), 1);
  EXPECT_FALSE(exporter.Export(folder_ / "missing/LicenceData.xlsx"));
  ASSERT_EQ(boxes_.texts.size(), 1u);
  EXPECT_EQ(boxes_.texts[0], "Unable to save " + (folder_ / "missing/LicenceData.xlsx") +
                                 ".\nThe workbook could not be saved: No such file or directory.");
  EXPECT_EQ(exporter.records().size(), 1u);  // the caller clears them
}

TEST(LicenceExportRecords, AnEmptyListKeepsTheCopiesAndANewListReplacesThem) {
  LicenceExcelExport exporter;
  ASSERT_EQ(exporter.SetRecords({{1, "a", 1, 1, 1, "x;"}, {0, "b", 2, 2, 2, ""}}), 1);
  EXPECT_EQ(exporter.SetRecords({}), 1);
  EXPECT_EQ(exporter.records().size(), 2u);
  ASSERT_EQ(exporter.SetRecords({{0, "c", 3, 3, 3, ""}}), 1);
  EXPECT_EQ(exporter.records(), (std::vector<LicenceRecord>{{0, "c", 3, 3, 3, ""}}));
  exporter.ClearRecords();
  EXPECT_TRUE(exporter.records().empty());
}

}  // namespace
}  // namespace quorix::client
