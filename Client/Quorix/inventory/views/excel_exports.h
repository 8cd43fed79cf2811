// The two exports of the administrator views to Microsoft Excel workbooks:
// the system information of a list of PCs (from the network tree and the
// query result dialog) and the licence table as the licence view shows it.
#pragma once

#include <string>
#include <vector>

#include "Client/Quorix/inventory/licence_request.h"

class QWidget;

namespace quorix::client::views {

// Runs the export options dialog for the PCs, which fetches each PC and
// writes and saves the workbook.
void ExportSystemInformation(const std::vector<std::string>& pcNames);

// Writes the rows to a workbook saved at path. True when it was saved;
// otherwise the export has shown its own message.
bool ExportLicenceTable(const std::string& path, const std::vector<LicenceRecord>& rows);

}  // namespace quorix::client::views
