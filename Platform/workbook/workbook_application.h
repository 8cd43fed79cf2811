// The workbook application: the object through which the exports make,
// fill and save workbooks, in the manner of a spreadsheet program driven
// from outside. It has no window: a new workbook's sheet count, whether a
// save may replace an existing file without asking (display alerts off),
// its collection of open workbooks, and quitting, which closes them all
// unsaved.
//
// States: open (no workbook) -> workbooks added (the last one added is
// active; worksheets() gives its sheets) -> closed or quit (none again).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/workbook/workbook.h"
#include "Platform/workbook/workbook_status.h"

namespace quorix::platform::workbook {

class WorkbookApplication;

class Workbooks {
 public:
  // A new workbook of the application's sheet count; it becomes active.
  Workbook& add();
  // Closes every open workbook without saving.
  void close() { books_.clear(); }
  int count() const { return static_cast<int>(books_.size()); }
  // The workbook added last; null when none is open.
  Workbook* active() { return books_.empty() ? nullptr : books_.back().get(); }

 private:
  friend class WorkbookApplication;
  explicit Workbooks(WorkbookApplication& application) : application_(application) {}

  WorkbookApplication& application_;
  std::vector<std::unique_ptr<Workbook>> books_;
};

class WorkbookApplication {
 public:
  struct Options {
    // Where files are put together before they take their names; empty:
    // the system's temporary folder.
    std::string temporaryFolder;
  };

  // NoTemporaryFolder, with out empty, when the temporary folder is not a
  // folder this process can write in: no workbook could ever be saved.
  static WorkbookStatus open(std::unique_ptr<WorkbookApplication>& out, const Options& options = {});

  WorkbookApplication(const WorkbookApplication&) = delete;
  WorkbookApplication& operator=(const WorkbookApplication&) = delete;

  // The number of sheets a new workbook gets, 1 to 255 (BadSheetCount
  // otherwise, and the number stays). 3 at first.
  WorkbookStatus setSheetsInNewWorkbook(int count);
  // On (at first), a save never replaces an existing file (FileExists),
  // where a program with a window would ask first; off, it replaces it.
  void setDisplayAlerts(bool on) { displayAlerts_ = on; }

  Workbooks* workbooks() { return &workbooks_; }
  // The sheets of the active workbook; null while no workbook is open.
  Workbook* worksheets() { return workbooks_.active(); }
  // Closes every workbook without saving.
  void quit() { workbooks_.close(); }

 private:
  friend class Workbooks;
  explicit WorkbookApplication(std::string temporaryFolder) : temporaryFolder_(std::move(temporaryFolder)) {}

  std::string temporaryFolder_;
  int sheetsInNewWorkbook_ = 3;
  bool displayAlerts_ = true;
  Workbooks workbooks_{*this};
};

}  // namespace quorix::platform::workbook
