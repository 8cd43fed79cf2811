#include "Client/Quorix/inventory/views/excel_exports.h"

#include <QFileDialog>

#include "Client/Quorix/inventory/licence_excel_export.h"
#include "Client/Quorix/inventory/views/admin_host.h"
#include "Client/Quorix/inventory/views/export_options_dlg.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/busy_dlg.h"

namespace quorix::client::views {

void ExportSystemInformation(const std::vector<std::string>& pcNames) {
  if (pcNames.empty()) return;
  CExportOptionsDlg dialog;
  dialog.AddPcNames(pcNames);
  dialog.exec();
}

bool ExportLicenceTable(const std::string& path, const std::vector<LicenceRecord>& rows) {
  widgets::CBusyDlg& busy = widgets::CBusyDlg::instance();
  busy.Begin();
  LicenceExcelExport exporter;
  if (exporter.SetRecords(rows) == 0) {
    busy.End();
    showMessage("Unable to export licence data.", MessageBoxButtons::Ok, MessageBoxIcon::None);
    return false;
  }
  if (!exporter.Export(path)) {
    busy.End();
    return false;
  }
  exporter.ClearRecords();
  busy.End();
  showMessage("Export completed.", MessageBoxButtons::Ok, MessageBoxIcon::Information);
  return true;
}

std::string chooseWorkbookPath(QWidget* owner, const QString& defaultName) {
  AdminHost* host = adminHost();
  auto* mainWindow = host != nullptr ? qobject_cast<QWidget*>(host->mainWindow()) : nullptr;
  QFileDialog dialog(mainWindow != nullptr ? mainWindow : owner, QString(), defaultName,
                     "Microsoft Excel Worksheet(*.xlsx)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("xlsx");
  return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
             ? dialog.selectedFiles().front().toLocal8Bit().toStdString()
             : std::string();
}

}  // namespace quorix::client::views
