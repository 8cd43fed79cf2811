#include "Client/Quorix/inventory/workbook_session.h"

#include <algorithm>

#include "Client/Quorix/records/code_page_1252.h"
#include "Client/Quorix/settings/message_boxes.h"

namespace quorix::client {
namespace {

constexpr const char* kNoApplication = "Unable to locate Excel.";
constexpr const char* kNoWorkbooks = "GetWorkbooks failed";
constexpr const char* kNoWorksheets = "GetWorksheets failed";

}  // namespace

workbook::WorkbookStatus WorkbookSession::OpenApplication(std::unique_ptr<workbook::WorkbookApplication>& out) {
  return workbook::WorkbookApplication::open(out);
}

WorkbookSession::WorkbookSession(Opener opener) : opener_(std::move(opener)) {}

WorkbookSession::~WorkbookSession() { Release(); }

bool WorkbookSession::Start() {
  Release();
  failure_ = {};
  if (!opener_ || !opener_(application_).ok() || application_ == nullptr) {
    application_.reset();
    showMessage(kNoApplication, MessageBoxButtons::Ok, MessageBoxIcon::None);
    return false;
  }
  (void)application_->setSheetsInNewWorkbook(1);
  // A save replaces an existing file without asking: the file dialog asked.
  application_->setDisplayAlerts(false);
  // The application has no window, so there is no caption to set and no
  // in-cell editing or selection to restrict.
  workbooks_ = application_->workbooks();
  if (workbooks_ == nullptr) {
    Release();
    showMessage(kNoWorkbooks, MessageBoxButtons::Ok, MessageBoxIcon::Information);
    return false;
  }
  workbooks_->add();
  worksheets_ = application_->worksheets();
  worksheet_ = worksheets_ != nullptr ? worksheets_->item(1) : nullptr;
  if (worksheet_ == nullptr) {
    Release();
    showMessage(kNoWorksheets, MessageBoxButtons::Ok, MessageBoxIcon::Information);
    return false;
  }
  worksheet_->activate();
  return true;
}

void WorkbookSession::TakeAnchor() {
  if (worksheet_ != nullptr) Fail(worksheet_->range("A1", "P12", anchor_));
}

void WorkbookSession::WriteCell(std::uint32_t row, std::uint32_t column, workbook::CellValue value) {
  if (failed() || !anchor_.isValid()) return;
  if (const std::string* text = std::get_if<std::string>(&value)) value = utf8FromCp1252(*text);
  Fail(anchor_.setItem(row, column, std::move(value)));
  if (!failed()) {
    written_.row = std::max(written_.row, anchor_.area().first.row + row - 1);
    written_.column = std::max(written_.column, anchor_.area().first.column + column - 1);
  }
}

bool WorkbookSession::RangeOf(char firstColumn, std::uint32_t firstRow, char lastColumn, std::uint32_t lastRow,
                              workbook::Range& out) {
  if (failed() || worksheet_ == nullptr) return false;
  const auto name = [](char column, std::uint32_t row) { return std::string(1, column) + std::to_string(row); };
  Fail(worksheet_->range(name(firstColumn, firstRow), name(lastColumn, lastRow), out));
  return !failed();
}

void WorkbookSession::Fail(const workbook::WorkbookStatus& status) {
  if (failure_.ok()) failure_ = status;
}

bool WorkbookSession::Finish(const std::string& path) {
  bool saved = false;
  std::string problem;
  if (failed()) {
    problem = "The workbook could not be written, so it was not saved.\n" + workbook::describe(failure_);
  } else if (!path.empty() && worksheet_ != nullptr) {
    // Opened in a spreadsheet program, every title, heading and value reads
    // whole, as the windows show them.
    workbook::Range used;
    if (written_.row > 0 && worksheet_->range({1, 1}, written_, used).ok()) used.autoFitColumns();
    const workbook::WorkbookStatus status = worksheet_->saveAs(path);
    saved = status.ok();
    if (!saved) problem = "Unable to save " + path + ".\n" + workbook::describe(status);
  }
  Release();
  if (!problem.empty()) showMessage(problem, MessageBoxButtons::Ok, MessageBoxIcon::Warning);
  return saved;
}

void WorkbookSession::Release() {
  anchor_ = {};
  written_ = {0, 0};
  worksheet_ = nullptr;
  worksheets_ = nullptr;
  if (workbooks_ != nullptr) workbooks_->close();
  workbooks_ = nullptr;
  if (application_ != nullptr) application_->quit();
  application_.reset();
}

}  // namespace quorix::client
