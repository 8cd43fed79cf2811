// Workbooks saved by the layer and read back by another program
// (python3-openpyxl): values, looks, merged areas, selections, sheets, and
// saves that fail without touching the file that was there.
#include "Platform/workbook/xlsx_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/files/file_io.h"
#include "Platform/processes/process.h"
#include "Platform/testing/temp_folder.h"
#include "Platform/workbook/cell_text.h"
#include "Platform/workbook/testing/workbook_readback.h"
#include "Platform/workbook/testing/xlsx_texts.h"
#include "Platform/workbook/workbook_application.h"

namespace quorix::platform::workbook {
namespace {

using quorix::testing::ReadBook;
using quorix::testing::ReadCell;
using quorix::testing::readWorkbook;

class XlsxFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (quorix::testing::pythonWithOpenpyxl().empty()) GTEST_SKIP() << "python3-openpyxl is not installed";
    ASSERT_TRUE(WorkbookApplication::open(app_, {folder_.path()}).ok());
    app_->setDisplayAlerts(false);
    ASSERT_TRUE(app_->setSheetsInNewWorkbook(1).ok());
    book_ = &app_->workbooks()->add();
  }
  Range rangeOf(const char* first, const char* last) {
    Range r;
    EXPECT_TRUE(book_->item(1)->range(first, last, r).ok());
    return r;
  }
  ReadBook saveAndRead(const std::string& name = "book.xlsx") {
    const WorkbookStatus saved = book_->saveAs(folder_ / name);
    EXPECT_TRUE(saved.ok()) << describe(saved);
    ReadBook read = readWorkbook(folder_ / name);
    EXPECT_EQ(read.problem, "");
    return read;
  }
  std::vector<std::uint8_t> bytesOf(const std::string& name) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(readWholeFile(folder_ / name, 64u << 20, bytes).ok());
    return bytes;
  }

  quorix::testing::TempFolder folder_{"qx_xlsx"};
  std::unique_ptr<WorkbookApplication> app_;
  Workbook* book_ = nullptr;
};

TEST_F(XlsxFileTest, ValuesAndLooksReadBackAsWritten) {
  Range anchor = rangeOf("A1", "P12");
  ASSERT_TRUE(anchor.setItem(1, 1, std::string("PC Name")).ok());
  ASSERT_TRUE(anchor.setItem(1, 2, std::string("Caf\xC3\xA9 \xE2\x82\xAC")).ok());
  ASSERT_TRUE(anchor.setItem(2, 1, 4.0).ok());
  ASSERT_TRUE(anchor.setItem(2, 2, 511.5).ok());
  ASSERT_TRUE(anchor.setItem(2, 3, std::string("")).ok());  // an empty text is no value
  ASSERT_TRUE(anchor.setItem(3, 1, std::string("tab\there\nline")).ok());
  ASSERT_TRUE(anchor.setItem(3, 2, std::string("Caf\xE9")).ok());  // not UTF-8
  ASSERT_TRUE(anchor.setItem(3, 3, std::numeric_limits<double>::quiet_NaN()).ok());
  ASSERT_TRUE(anchor.setItem(70000, 5, std::string("far down")).ok());
  rangeOf("A1", "B1").setFontBold(true);
  rangeOf("A2", "B2").setFontColor(255);             // red, as the system writes it
  rangeOf("A3", "A3").setFontColor(0xFF0000);        // blue
  rangeOf("B3", "B3").setFontColor(0);               // black, given
  rangeOf("A3", "B3").setHorizontalAlignment(HorizontalAlignment::Center);
  rangeOf("A3", "A3").setVerticalAlignment(VerticalAlignment::Center);

  const ReadBook read = saveAndRead();
  ASSERT_EQ(read.sheets.size(), 1u);
  const auto& cells = read.sheets[0].cells;
  struct Expect {
    const char* cell;
    char type;
    bool bold;
    const char* colour;
    const char* horizontal;
    const char* vertical;
    std::string value;
  } expected[] = {
      {"A1", 's', true, "-", "-", "-", "PC Name"},
      {"B1", 's', true, "-", "-", "-", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"A2", 'n', false, "FF0000", "-", "-", "4"},
      {"B2", 'n', false, "FF0000", "-", "-", "511.5"},
      {"A3", 's', false, "0000FF", "center", "center", "tab\there\nline"},
      {"B3", 's', false, "000000", "center", "-", "Caf\xEF\xBF\xBD"},
      {"C3", 's', false, "-", "-", "-", "nan"},
      {"E70000", 's', false, "-", "-", "-", "far down"},
  };
  EXPECT_EQ(cells.size(), std::size(expected));
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.cell);
    ASSERT_EQ(cells.count(e.cell), 1u);
    const ReadCell& c = cells.at(e.cell);
    EXPECT_EQ(c.type, e.type);
    EXPECT_EQ(c.bold, e.bold);
    EXPECT_EQ(c.colour, e.colour);
    EXPECT_EQ(c.horizontal, e.horizontal);
    EXPECT_EQ(c.vertical, e.vertical);
    EXPECT_EQ(c.value, e.value);
  }
}

// Any text a cell can hold reads back exactly as fitted, in openpyxl and
// in expat: characters XML cannot carry, NULs, literal escapes, and long
// texts full of them, which are cut so that the file form fits the cell.
TEST_F(XlsxFileTest, TextsOfEveryKindReadBackAsFitted) {
  std::string allControls;
  for (char c = 1; c < 0x20; ++c) allControls += c;
  const std::string texts[] = {
      "Title \xEF\xBF\xBE of a PC",          // U+FFFE
      "PC\xEF\xBF\xBF",                      // U+FFFF
      std::string("before\0after", 12),  // a NUL inside
      "_x0041_ and _x005F_ and _X0042_",
      "_x0041\x01",
      allControls,
      "line\r\nend\r",
      " \xC2\xA0 blanks at both ends \t",
      std::string(kMaxCellCharacters, '\x02'),
      std::string(kMaxCellCharacters + 10, 'y'),
  };
  Range anchor = rangeOf("A1", "A1");
  for (std::uint32_t i = 0; i < std::size(texts); ++i) ASSERT_TRUE(anchor.setItem(i + 1, 1, texts[i]).ok());
  const ReadBook read = saveAndRead();
  ASSERT_EQ(read.sheets.size(), 1u);
  const quorix::testing::XlsxTexts inProcess = quorix::testing::readXlsxTexts(folder_ / "book.xlsx");
  EXPECT_EQ(inProcess.problem, "");
  for (std::uint32_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(i);
    const std::string cell = "A" + std::to_string(i + 1);
    const std::string fitted = fitCellText(texts[i]);
    EXPECT_FALSE(fitted.empty());
    EXPECT_EQ(read.sheets[0].value(cell), fitted);
    EXPECT_EQ(inProcess.cells.count(cell) == 1 ? inProcess.cells.at(cell) : "(none)", fitted);
  }
}

TEST_F(XlsxFileTest, MergedAreasKeepTheirFirstValueAndLook) {
  Range anchor = rangeOf("A1", "P12");
  for (std::uint32_t r = 1; r <= 4; ++r) {
    ASSERT_TRUE(anchor.setItem(r, 1, std::string("pc1")).ok());
    ASSERT_TRUE(anchor.setItem(r, 2, 7.0 + r).ok());
  }
  Range pc = rangeOf("A1", "A4");
  pc.select();
  pc.merge();
  pc.setVerticalAlignment(VerticalAlignment::Center);
  pc.setHorizontalAlignment(HorizontalAlignment::Center);
  rangeOf("B2", "C3").merge();  // a number first

  const ReadBook read = saveAndRead();
  ASSERT_EQ(read.sheets.size(), 1u);
  const auto& sheet = read.sheets[0];
  EXPECT_EQ(sheet.merges, (std::vector<std::string>{"A1:A4", "B2:C3"}));
  EXPECT_EQ(sheet.selections, std::vector<std::string>{"A1:A4"});
  EXPECT_EQ(sheet.value("A1"), "pc1");
  EXPECT_EQ(sheet.value("A2"), "");
  EXPECT_EQ(sheet.cells.at("A1").horizontal, "center");
  EXPECT_EQ(sheet.cells.at("A1").vertical, "center");
  EXPECT_EQ(sheet.value("B2"), "9");
  EXPECT_EQ(sheet.value("B3"), "");
  EXPECT_EQ(sheet.value("B4"), "11");
}

TEST_F(XlsxFileTest, ColumnWidthsReadBackAsGiven) {
  Range anchor = rangeOf("A1", "P12");
  ASSERT_TRUE(anchor.setItem(1, 1, std::string("Installations")).ok());
  ASSERT_TRUE(anchor.setItem(1, 3, std::string("Value")).ok());
  Worksheet& sheet = *book_->item(1);
  sheet.setColumnWidth(1, 14.5);
  sheet.setColumnWidth(3, 80);

  const ReadBook read = saveAndRead();
  ASSERT_EQ(read.sheets.size(), 1u);
  const auto& widths = read.sheets[0].columnWidths;
  // The file holds each width with the cell's padding the programs add.
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_NEAR(widths.at("A"), 14.5, 1.0);
  EXPECT_NEAR(widths.at("C"), 80, 1.0);
}

TEST_F(XlsxFileTest, SheetsKeepTheirOrderAndTheActiveOne) {
  ASSERT_TRUE(app_->setSheetsInNewWorkbook(3).ok());
  book_ = &app_->workbooks()->add();
  EXPECT_EQ(app_->workbooks()->count(), 2);
  EXPECT_EQ(app_->worksheets(), book_);
  book_->item(2)->activate();
  const ReadBook read = saveAndRead();
  ASSERT_EQ(read.sheets.size(), 3u);
  EXPECT_EQ(read.sheets[0].name, "Sheet1");
  EXPECT_EQ(read.sheets[2].name, "Sheet3");
  EXPECT_FALSE(read.sheets[0].active);
  EXPECT_TRUE(read.sheets[1].active);
}

TEST_F(XlsxFileTest, ASaveReplacesAFileOnlyWhenAllowedAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(folder_.writeFile("book.xlsx", {'o', 'l', 'd'}));
  Range anchor = rangeOf("A1", "A1");
  ASSERT_TRUE(anchor.setItem(1, 1, std::string("new")).ok());

  app_->setDisplayAlerts(true);  // a new workbook now may not replace a file
  Workbook& careful = app_->workbooks()->add();
  EXPECT_EQ(careful.saveAs(folder_ / "book.xlsx").code, WorkbookCode::FileExists);
  EXPECT_EQ(bytesOf("book.xlsx"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));

  EXPECT_EQ(saveAndRead("book.xlsx").sheets.at(0).value("A1"), "new");
  EXPECT_EQ(pathKind(folder_ / ("book.xlsx.tmp-" + std::to_string(processId()))), PathKind::Missing);
}

TEST_F(XlsxFileTest, AFailedSaveReportsWhyAndKeepsTheOldFile) {
  ASSERT_TRUE(folder_.writeFile("book.xlsx", {'o', 'l', 'd'}));
  // The temporary name is taken by a folder: the new file cannot be made.
  ASSERT_TRUE(makeFolder(folder_ / ("book.xlsx.tmp-" + std::to_string(processId()))).ok());
  const WorkbookStatus status = book_->saveAs(folder_ / "book.xlsx");
  EXPECT_EQ(status.code, WorkbookCode::SaveFailed);
  EXPECT_EQ(status.error, EISDIR);
  EXPECT_NE(describe(status).find("The workbook could not be saved: "), std::string::npos);
  EXPECT_EQ(bytesOf("book.xlsx"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));

  const WorkbookStatus missing = book_->saveAs(folder_ / "no such folder/book.xlsx");
  EXPECT_EQ(missing.code, WorkbookCode::SaveFailed);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_EQ(book_->saveAs("").code, WorkbookCode::SaveFailed);
}

TEST(WorkbookApplication, OpensOnlyWithATemporaryFolderAndHasNoSheetsBeforeAWorkbook) {
  quorix::testing::TempFolder folder("qx_xlsx_app");
  std::unique_ptr<WorkbookApplication> app;
  const WorkbookStatus missing = WorkbookApplication::open(app, {folder / "missing"});
  EXPECT_EQ(missing.code, WorkbookCode::NoTemporaryFolder);
  EXPECT_EQ(app, nullptr);
  ASSERT_TRUE(folder.writeFile("file", {1}));
  EXPECT_EQ(WorkbookApplication::open(app, {folder / "file"}).code, WorkbookCode::NoTemporaryFolder);

  ASSERT_TRUE(WorkbookApplication::open(app, {folder.path()}).ok());
  EXPECT_EQ(app->worksheets(), nullptr);
  EXPECT_EQ(app->setSheetsInNewWorkbook(0).code, WorkbookCode::BadSheetCount);
  EXPECT_EQ(app->setSheetsInNewWorkbook(256).code, WorkbookCode::BadSheetCount);
  EXPECT_EQ(app->workbooks()->add().count(), 3);  // the count stayed at its start
  ASSERT_NE(app->worksheets(), nullptr);
  app->quit();
  EXPECT_EQ(app->worksheets(), nullptr);
  EXPECT_EQ(app->workbooks()->count(), 0);
}

}  // namespace
}  // namespace quorix::platform::workbook
