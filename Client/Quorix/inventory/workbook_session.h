// What the two exports share: the workbook application opened and set up
// as both want it, the one worksheet they write, the anchor range through
// which every cell is written, and the end of the workbook (saved, closed,
// the application quit and every object released).
//
// States: idle -> started (Start: one new workbook of one sheet, active;
// the caller writes its header and takes the anchor) -> idle (Finish or
// Release). A call of the layer that fails while started (a row past the
// last one a worksheet holds) marks the session failed: later writes do
// nothing, and Finish reports the failure and saves nothing. The destructor
// releases without saving.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/workbook/workbook_application.h"

namespace quorix::client {

namespace workbook = platform::workbook;

class WorkbookSession {
 public:
  // Opens the application; tests open it with a temporary folder of their own.
  using Opener = std::function<workbook::WorkbookStatus(std::unique_ptr<workbook::WorkbookApplication>&)>;
  static workbook::WorkbookStatus OpenApplication(std::unique_ptr<workbook::WorkbookApplication>& out);

  explicit WorkbookSession(Opener opener = OpenApplication);
  ~WorkbookSession();
  WorkbookSession(const WorkbookSession&) = delete;
  WorkbookSession& operator=(const WorkbookSession&) = delete;

  // Opens the application with one sheet per new workbook and its alerts
  // off, adds a workbook and activates its first sheet. False after its
  // message box: "Unable to locate Excel." when the application cannot be
  // opened, "GetWorkbooks failed" or "GetWorksheets failed" (after quitting
  // it) when it gives no workbook collection or no sheets.
  bool Start();

  // Takes the range A1:P12 as the anchor, held until the end.
  void TakeAnchor();
  // Writes one cell through the anchor, row and column counted from A1 as
  // (1, 1); a text is 8-bit text of the records (code page 1252) and goes
  // into the workbook as UTF-8. Nothing once the session failed.
  void WriteCell(std::uint32_t row, std::uint32_t column, workbook::CellValue value);
  // The range between two cells named with their column letter and row
  // ("B5"); false (the session failed) when it is no range of the sheet.
  bool RangeOf(char firstColumn, std::uint32_t firstRow, char lastColumn, std::uint32_t lastRow,
               workbook::Range& out);

  // Saves the workbook at path when the path is not empty and the session
  // did not fail, each column written sized to show its texts whole (see
  // Range::autoFitColumns), then closes it, quits the application and releases
  // everything. True when the workbook was saved; false after a message box
  // saying why it was not (nothing when the path was empty).
  bool Finish(const std::string& path);
  // Closes and quits without saving.
  void Release();

  bool started() const { return application_ != nullptr; }
  bool failed() const { return !failure_.ok(); }
  // Marks the session failed (the first failure is kept).
  void Fail(const workbook::WorkbookStatus& status);

 private:
  Opener opener_;
  std::unique_ptr<workbook::WorkbookApplication> application_;
  workbook::Worksheet* worksheet_ = nullptr;
  workbook::Workbooks* workbooks_ = nullptr;
  workbook::Workbook* worksheets_ = nullptr;
  workbook::Range anchor_;
  workbook::WorkbookStatus failure_;
  // The last row and column written, 0 before the first cell.
  workbook::CellAddress written_{0, 0};
};

}  // namespace quorix::client
