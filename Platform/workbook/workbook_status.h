// What the workbook layer's calls return: a code for each way a call can
// fail, the errno where the system gave one, and the workbook library's own
// words where it gave them.
#pragma once

#include <string>
#include <utility>

namespace quorix::platform::workbook {

enum class WorkbookCode {
  Ok,
  NoTemporaryFolder,  // the folder where files are put together is missing or not writable
  NoWorkbook,         // the call needs an open workbook and none is open
  BadSheetCount,      // sheets in a new workbook outside 1 to 255
  NoSuchSheet,        // a sheet number outside the workbook
  BadCellName,        // a text that names no cell of a sheet
  OffSheet,           // a cell past the last row (1,048,576) or column (XFD)
  FileExists,         // a save that may not replace a file met one
  SaveFailed,         // the file could not be written; nothing took its name
  OutOfMemory,        // the workbook could not grow
};

struct WorkbookStatus {
  WorkbookStatus() = default;
  WorkbookStatus(WorkbookCode c, int e = 0, std::string text = {}) : code(c), error(e), libraryText(std::move(text)) {}

  WorkbookCode code = WorkbookCode::Ok;
  int error = 0;            // errno, when the system reported one
  std::string libraryText;  // the workbook library's description, when it reported one

  bool ok() const { return code == WorkbookCode::Ok; }
};

// One English sentence for the status, with the errno's text or the
// library's words when there are any; "" for Ok.
std::string describe(const WorkbookStatus& status);

}  // namespace quorix::platform::workbook
