// LicenceExcelExport: writes the licence table as the licence view shows it
// into a new workbook and saves it, all at once on the calling thread, from
// copies of the records it is given. One line per title under bold
// headings: "Software", "Installations", "Licences" ("Unlimited" for no
// limit), "Alert Limit", "Alert" and "Installed PCs". A title with more
// installations than licences is bold and red; one with more installations
// than its alert limit is bold (counts compared unsigned, so an alert limit
// of 0xFFFFFFFF never marks a line).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Client/Quorix/inventory/licence_request.h"
#include "Client/Quorix/inventory/workbook_session.h"

namespace quorix::client {

// The font colour of a title over its licences: red, as 0x00BBGGRR.
inline constexpr std::uint32_t kLicenceViolationColour = 255;

class LicenceExcelExport {
 public:
  explicit LicenceExcelExport(WorkbookSession::Opener opener = WorkbookSession::OpenApplication);
  virtual ~LicenceExcelExport();

  // An empty list: 1, and the copies held stay. Otherwise the copies held
  // are replaced by copies of records, in order; 0 (and no copy held) when
  // memory runs out.
  int SetRecords(const std::vector<LicenceRecord>& records);
  void ClearRecords();
  const std::vector<LicenceRecord>& records() const { return records_; }

  // Writes the copies into a new workbook saved at path. False after the
  // message that says why nothing was saved.
  bool Export(const std::string& path);

  bool StartExcel();
  bool FinishWorkbook();
  void WriteHeader();
  void WriteRows();
  void SetBold(std::uint32_t firstRow, char firstColumn, std::uint32_t lastRow, char lastColumn);
  void SetFontColor(std::uint32_t firstRow, char firstColumn, std::uint32_t lastRow, char lastColumn,
                    std::uint32_t colour);

 private:
  WorkbookSession session_;
  std::vector<LicenceRecord> records_;
  std::uint32_t nextRow_ = 1;
  std::string path_;
};

}  // namespace quorix::client
