// One workbook in memory: its worksheets, which of them it opens on, and
// its save to a file (see xlsx_file.h). Made and closed through the
// application's workbook collection (workbook_application.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/workbook/workbook_status.h"
#include "Platform/workbook/worksheet.h"

namespace quorix::platform::workbook {

struct SaveOptions {
  // Where the workbook library puts the parts of a file together.
  std::string temporaryFolder;
  // False: a save over an existing file fails with FileExists.
  bool replaceExisting = true;
};

class Workbook {
 public:
  // A workbook of sheetCount empty sheets named "Sheet1", "Sheet2"...; the
  // first is active.
  Workbook(int sheetCount, SaveOptions options);
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  int count() const { return static_cast<int>(sheets_.size()); }
  // The sheet of that number, 1 for the first; null outside the workbook.
  Worksheet* item(int index);
  const Worksheet& sheet(int index) const { return *sheets_.at(static_cast<std::size_t>(index - 1)); }
  int activeIndex() const { return active_; }
  void activate(const Worksheet& sheet);

  // Writes the workbook as an .xlsx file at path, whole or not at all: an
  // existing file keeps its bytes unless the new one was written and synced
  // in full (see writeXlsxFile).
  WorkbookStatus saveAs(const std::string& path);
  SaveOptions& saveOptions() { return options_; }

 private:
  std::vector<std::unique_ptr<Worksheet>> sheets_;
  int active_ = 1;
  SaveOptions options_;
};

}  // namespace quorix::platform::workbook
