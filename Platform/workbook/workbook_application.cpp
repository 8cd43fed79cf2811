#include "Platform/workbook/workbook_application.h"

#include <cerrno>
#include <unistd.h>

#include "Platform/files/file_io.h"
#include "Platform/files/paths.h"

namespace quorix::platform::workbook {

Workbook& Workbooks::add() {
  books_.push_back(std::make_unique<Workbook>(
      application_.sheetsInNewWorkbook_, SaveOptions{application_.temporaryFolder_, !application_.displayAlerts_}));
  return *books_.back();
}

WorkbookStatus WorkbookApplication::open(std::unique_ptr<WorkbookApplication>& out, const Options& options) {
  out.reset();
  const std::string folder = options.temporaryFolder.empty() ? tempDirectory() : options.temporaryFolder;
  int error = 0;
  if (pathKind(folder, &error) != PathKind::Folder) return {WorkbookCode::NoTemporaryFolder, error != 0 ? error : ENOENT};
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return {WorkbookCode::NoTemporaryFolder, errno};
  out.reset(new WorkbookApplication(folder));
  return {};
}

WorkbookStatus WorkbookApplication::setSheetsInNewWorkbook(int count) {
  if (count < 1 || count > 255) return {WorkbookCode::BadSheetCount};
  sheetsInNewWorkbook_ = count;
  return {};
}

}  // namespace quorix::platform::workbook
