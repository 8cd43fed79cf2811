// CExportOptionsDlg: the modal "Export Options" dialog of the system-
// information export. The user ticks the categories to export and whether
// cells are merged; OK asks where the workbook goes and runs the export,
// which fetches the PCs one at a time while the dialog waits with its
// buttons off under the please-wait window. The dialog closes itself once
// the workbook is saved with every PC. When PCs were skipped or nothing was
// saved it says so and stays open, its buttons on again, so that the user
// may export again or cancel.
//
// States: choosing (buttons on) -> exporting (OK: buttons off, busy window
// and wait cursor; nothing closes the dialog) -> closed after "Export
// completed.", or choosing again after a failure.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Client/Quorix/inventory/system_info_excel_export.h"
#include "Client/Quorix/inventory/views/admin_host.h"

class QCheckBox;
class QPushButton;

namespace quorix::client::views {

// The check boxes, by their control ids.
enum ExportOptionId : int {
  IDC_EXPORT_MEMORY = 1140,
  IDC_EXPORT_PROCESSOR = 1158,
  IDC_EXPORT_WINDOWS = 1159,
  IDC_EXPORT_COMPUTER = 1160,
  IDC_EXPORT_DRIVES = 1161,
  IDC_EXPORT_PRINTERS = 1184,
  IDC_EXPORT_DEVICES = 1185,
  IDC_EXPORT_SOFTWARE = 1186,
  IDC_EXPORT_MERGE_CELLS = 1187,
};

class CExportOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CExportOptionsDlg(QWidget* parent = nullptr, std::function<ServerTarget()> target = hostServerTarget,
                             WorkbookSession::Opener opener = WorkbookSession::OpenApplication);
  ~CExportOptionsDlg() override;

  // Appends the PCs to export; before exec.
  void AddPcNames(const std::vector<std::string>& names);
  // Ticks every box, then runs the dialog.
  int exec() override;
  void OnInitDialog();
  // OK: starts the export (see the header comment).
  void OnOK();
  // Cancel, Escape and the close box: refused while an export runs.
  void reject() override;

  // Where the workbook goes: asks the user (a save dialog proposing
  // "SystemInfo.xlsx"); empty to cancel.
  void setSavePathChooser(std::function<std::string()> chooser) { choosePath_ = std::move(chooser); }

  // The flags, 1 when their box was ticked at the last OK.
  int m_processor = 0, m_memory = 0, m_windows = 0, m_computer = 0, m_drives = 0, m_printers = 0, m_devices = 0,
      m_software = 0, m_mergeCells = 0;

  QCheckBox* checkBox(int id) const;
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  const std::vector<std::string>& pcNames() const { return names_; }
  SystemInfoExcelExport& exporter() { return exporter_; }
  bool exporting() const { return exporting_; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnExportDone();
  void setChoosing(bool choosing);
  // Posts message to this dialog; safe from the fetch's worker thread.
  ExportNotify notifyHere();

  QPushButton* ok_;
  QPushButton* cancel_;
  std::map<int, QCheckBox*> boxes_;
  std::vector<std::string> names_;
  std::function<std::string()> choosePath_;
  bool exporting_ = false;
  SystemInfoExcelExport exporter_;
};

}  // namespace quorix::client::views
