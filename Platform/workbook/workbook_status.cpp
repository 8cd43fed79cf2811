#include "Platform/workbook/workbook_status.h"

#include <cstring>

namespace quorix::platform::workbook {
namespace {

const char* sentence(WorkbookCode code) {
  switch (code) {
    case WorkbookCode::Ok: return "";
    case WorkbookCode::NoTemporaryFolder: return "There is no temporary folder to put workbooks together in";
    case WorkbookCode::NoWorkbook: return "No workbook is open";
    case WorkbookCode::BadSheetCount: return "A workbook holds 1 to 255 sheets";
    case WorkbookCode::NoSuchSheet: return "The workbook has no such sheet";
    case WorkbookCode::BadCellName: return "The text names no cell of a worksheet";
    case WorkbookCode::OffSheet: return "A worksheet holds at most 1048576 rows and 16384 columns";
    case WorkbookCode::FileExists: return "A file of that name exists already";
    case WorkbookCode::SaveFailed: return "The workbook could not be saved";
    case WorkbookCode::OutOfMemory: return "There is not enough memory for the workbook";
  }
  return "Unknown workbook failure";
}

}  // namespace

std::string describe(const WorkbookStatus& status) {
  std::string text = sentence(status.code);
  if (status.ok()) return text;
  if (status.error != 0) {
    text += ": ";
    text += std::strerror(status.error);
  } else if (!status.libraryText.empty()) {
    text += ": ";
    text += status.libraryText;
  }
  text += '.';
  return text;
}

}  // namespace quorix::platform::workbook
