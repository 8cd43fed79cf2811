// The two exports of the administrator views to workbooks (.xlsx files that
// spreadsheet programs open): the system information of a list of PCs
// (from the network tree and the query result dialog) and the licence
// table as the licence view shows it.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "Client/Quorix/inventory/licence_request.h"

class QWidget;

namespace quorix::client::views {

// Runs the export options dialog, without a parent, for the PCs; the dialog
// fetches each PC and writes and saves the workbook. Nothing for no PC.
void ExportSystemInformation(const std::vector<std::string>& pcNames);

// Writes the rows to a workbook saved at path under the please-wait window,
// then says "Export completed.". True when it was saved; otherwise a box
// has said why ("Unable to export licence data." when the rows could not
// be copied).
bool ExportLicenceTable(const std::string& path, const std::vector<LicenceRecord>& rows);

// The save dialog of both exports, owned by the main window (or by owner
// when there is none): proposes defaultName in the current folder, adds
// ".xlsx" to a name typed without a suffix and asks before an existing
// file is replaced. The chosen path; empty when the user cancelled.
std::string chooseWorkbookPath(QWidget* owner, const QString& defaultName);

}  // namespace quorix::client::views
