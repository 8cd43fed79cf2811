#include "Client/Quorix/inventory/licence_excel_export.h"

#include <new>

namespace quorix::client {

LicenceExcelExport::LicenceExcelExport(WorkbookSession::Opener opener) : session_(std::move(opener)) {}

LicenceExcelExport::~LicenceExcelExport() { ClearRecords(); }

int LicenceExcelExport::SetRecords(const std::vector<LicenceRecord>& records) {
  if (records.empty()) return 1;
  ClearRecords();
  try {
    records_ = records;
  } catch (const std::bad_alloc&) {
    ClearRecords();
    return 0;
  }
  return 1;
}

void LicenceExcelExport::ClearRecords() {
  records_.clear();
  records_.shrink_to_fit();
}

bool LicenceExcelExport::Export(const std::string& path) {
  path_ = path;
  nextRow_ = 1;
  if (!StartExcel()) return false;
  try {
    WriteRows();
  } catch (const std::bad_alloc&) {
    session_.Fail({workbook::WorkbookCode::OutOfMemory});
  }
  return FinishWorkbook();
}

bool LicenceExcelExport::StartExcel() {
  if (!session_.Start()) return false;
  WriteHeader();
  nextRow_ = 2;
  return true;
}

bool LicenceExcelExport::FinishWorkbook() { return session_.Finish(path_); }

void LicenceExcelExport::WriteHeader() {
  session_.TakeAnchor();
  const char* headings[] = {"Software", "Installations", "Licences", "Alert Limit", "Alert", "Installed PCs"};
  for (std::uint32_t column = 1; column <= 6; ++column) {
    session_.WriteCell(1, column, std::string(headings[column - 1]));
  }
  SetBold(1, 'A', 1, 'F');
}

void LicenceExcelExport::SetBold(std::uint32_t firstRow, char firstColumn, std::uint32_t lastRow, char lastColumn) {
  workbook::Range range;
  if (!session_.RangeOf(firstColumn, firstRow, lastColumn, lastRow, range)) return;
  range.select();
  range.setFontBold(true);
}

void LicenceExcelExport::SetFontColor(std::uint32_t firstRow, char firstColumn, std::uint32_t lastRow,
                                      char lastColumn, std::uint32_t colour) {
  workbook::Range range;
  if (!session_.RangeOf(firstColumn, firstRow, lastColumn, lastRow, range)) return;
  range.select();
  range.setFontColor(colour);
}

void LicenceExcelExport::WriteRows() {
  // Numbers go as 32-bit integers: an alert limit of 0xFFFFFFFF shows as -1.
  const auto integer = [](std::uint32_t value) { return static_cast<double>(static_cast<std::int32_t>(value)); };
  for (const LicenceRecord& record : records_) {
    if (session_.failed()) return;
    const std::uint32_t row = nextRow_;
    session_.WriteCell(row, 1, record.name);
    session_.WriteCell(row, 2, integer(record.installations));
    session_.WriteCell(row, 3, record.licences == kUnlimitedLicences ? workbook::CellValue(std::string("Unlimited"))
                                                                     : workbook::CellValue(integer(record.licences)));
    session_.WriteCell(row, 4, integer(record.alertLimit));
    session_.WriteCell(row, 5, std::string(record.alertFlag == 1 ? "Yes" : "No"));
    session_.WriteCell(row, 6, record.machineList);
    if (record.licences != kUnlimitedLicences && record.installations > record.licences) {
      SetBold(row, 'A', row, 'F');
      SetFontColor(row, 'A', row, 'F', kLicenceViolationColour);
    }
    if (record.installations > record.alertLimit) SetBold(row, 'A', row, 'F');
    ++nextRow_;
  }
}

}  // namespace quorix::client
