// The workbook writer (Platform/workbook/xlsx_file.h): every part of the
// input is the text of one cell (A1, A2...; the first also heads a merged
// area). The saved file is a zip of well-formed XML parts (expat refuses any
// other) and every cell reads back as its fitted text.
#include "Platform/testing/temp_folder.h"
#include "Platform/workbook/cell_text.h"
#include "Platform/workbook/testing/xlsx_texts.h"
#include "Platform/workbook/workbook_application.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr std::size_t kMaxCells = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorix::platform::workbook;
  static quorix::testing::TempFolder folder("qx_fuzz_workbook");
  const quorix::fuzz::FuzzParts parts(data, size);
  std::unique_ptr<WorkbookApplication> app;
  QX_FUZZ_CHECK(WorkbookApplication::open(app, {folder.path()}).ok());
  app->setDisplayAlerts(false);  // each input saves over the one before
  QX_FUZZ_CHECK(app->setSheetsInNewWorkbook(1).ok());
  Workbook& book = app->workbooks()->add();
  Worksheet& sheet = *book.item(1);
  const std::size_t cells = std::min(parts.count(), kMaxCells);
  Range anchor;
  QX_FUZZ_CHECK(sheet.range("A1", "A1", anchor).ok());
  for (std::size_t i = 0; i < cells; ++i) {
    QX_FUZZ_CHECK(anchor.setItem(static_cast<std::uint32_t>(i + 1), 1, std::string(parts.text(i))).ok());
  }
  QX_FUZZ_CHECK(anchor.setItem(1, 3, std::string(parts.text(0))).ok());
  Range merged;
  QX_FUZZ_CHECK(sheet.range("C1", "D2", merged).ok());
  merged.merge();
  const std::string path = folder / "book.xlsx";
  const WorkbookStatus saved = book.saveAs(path);
  if (!saved.ok()) std::fprintf(stderr, "%s\n", describe(saved).c_str());
  QX_FUZZ_CHECK(saved.ok());

  const quorix::testing::XlsxTexts read = quorix::testing::readXlsxTexts(path);
  if (!read.problem.empty()) std::fprintf(stderr, "%s\n", read.problem.c_str());
  QX_FUZZ_CHECK(read.problem.empty());
  const auto expect = [&](const std::string& cell, std::string_view text) {
    const std::string fitted = fitCellText(text);
    const auto found = read.cells.find(cell);
    // An empty text leaves the cell without a value.
    QX_FUZZ_CHECK(fitted.empty() ? found == read.cells.end() : found != read.cells.end() && found->second == fitted);
  };
  for (std::size_t i = 0; i < cells; ++i) expect("A" + std::to_string(i + 1), parts.text(i));
  expect("C1", parts.text(0));
  return 0;
}
