#include "Client/Quorix/inventory/views/export_options_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "Client/Quorix/widgets/frame_events.h"
#include "Client/Quorix/inventory/views/dialog_units.h"
#include "Client/Quorix/inventory/views/excel_exports.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/busy_dlg.h"

namespace quorix::client::views {
namespace {

struct BoxPlace {
  int id;
  const char* text;
  int x, y;
};

// The category boxes in two columns, then Merge Cells below them.
constexpr BoxPlace kBoxes[] = {
    {IDC_EXPORT_PROCESSOR, "Processor", 20, 22}, {IDC_EXPORT_MEMORY, "Memory", 80, 22},
    {IDC_EXPORT_WINDOWS, "Windows", 20, 39},     {IDC_EXPORT_COMPUTER, "Computer", 80, 39},
    {IDC_EXPORT_DRIVES, "Drives", 20, 56},       {IDC_EXPORT_PRINTERS, "Printers", 80, 56},
    {IDC_EXPORT_DEVICES, "Devices", 20, 73},     {IDC_EXPORT_SOFTWARE, "Software", 80, 73},
    {IDC_EXPORT_MERGE_CELLS, "Merge Cells", 43, 91},
};

}  // namespace

CExportOptionsDlg::CExportOptionsDlg(QWidget* parent, std::function<ServerTarget()> target,
                                     WorkbookSession::Opener opener)
    : QDialog(parent), exporter_(std::move(target), std::move(opener)) {
  setWindowTitle("Export Options");
  setFont(adminDialogFont());
  setFixedSize(dluX(139), dluY(134));
  auto* frame = new QGroupBox(this);
  frame->setGeometry(dluRect(4, 1, 131, 129));
  auto* prompt = new QLabel("Select the fields", this);
  prompt->setGeometry(dluRect(8, 8, 80, 8));
  for (const BoxPlace& place : kBoxes) {
    auto* box = new QCheckBox(place.text, this);
    box->setObjectName(QString::number(place.id));
    // Wide enough for its text, however the face measures.
    const QRect at = dluRect(place.x, place.y, 47, 9);
    box->setGeometry(at.x(), at.y(), std::max(at.width(), box->sizeHint().width()), at.height());
    boxes_[place.id] = box;
  }
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("1");
  ok_->setGeometry(dluRect(12, 109, 50, 14));
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("2");
  cancel_->setGeometry(dluRect(77, 109, 50, 14));
  connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  choosePath_ = [this] { return chooseWorkbookPath(this, "SystemInfo.xlsx"); };
}

CExportOptionsDlg::~CExportOptionsDlg() {
  names_.clear();
  // The dialog cannot close while exporting; a dialog destroyed all the
  // same gives the busy window and the cursor back.
  if (exporting_) {
    widgets::CBusyDlg::instance().End();
    QApplication::restoreOverrideCursor();
  }
}

void CExportOptionsDlg::AddPcNames(const std::vector<std::string>& names) {
  names_.insert(names_.end(), names.begin(), names.end());
}

QCheckBox* CExportOptionsDlg::checkBox(int id) const {
  const auto it = boxes_.find(id);
  return it == boxes_.end() ? nullptr : it->second;
}

int CExportOptionsDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CExportOptionsDlg::OnInitDialog() {
  m_processor = m_memory = m_windows = m_computer = m_drives = m_printers = m_devices = m_software = m_mergeCells = 1;
  for (auto& [id, box] : boxes_) box->setChecked(true);
}

void CExportOptionsDlg::OnOK() {
  if (exporting_) return;
  const auto ticked = [this](int id) { return checkBox(id)->isChecked() ? 1 : 0; };
  m_processor = ticked(IDC_EXPORT_PROCESSOR);
  m_memory = ticked(IDC_EXPORT_MEMORY);
  m_windows = ticked(IDC_EXPORT_WINDOWS);
  m_computer = ticked(IDC_EXPORT_COMPUTER);
  m_drives = ticked(IDC_EXPORT_DRIVES);
  m_printers = ticked(IDC_EXPORT_PRINTERS);
  m_devices = ticked(IDC_EXPORT_DEVICES);
  m_software = ticked(IDC_EXPORT_SOFTWARE);
  m_mergeCells = ticked(IDC_EXPORT_MERGE_CELLS);
  exporter_.SetOptions(m_processor, m_memory, m_windows, m_computer, m_drives, m_printers, m_devices, m_software,
                       m_mergeCells);
  if (names_.empty()) return;
  const std::string path = choosePath_ ? choosePath_() : std::string();
  if (path.empty()) return;
  setChoosing(false);
  widgets::CBusyDlg::instance().Begin();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  exporting_ = true;
  if (exporter_.Start(names_, notifyHere(), path) == 0) {
    exporting_ = false;
    QApplication::restoreOverrideCursor();
    widgets::CBusyDlg::instance().End();
    setChoosing(true);
  }
}

void CExportOptionsDlg::OnExportDone() {
  if (!exporting_) return;
  exporting_ = false;
  setChoosing(true);
  widgets::CBusyDlg::instance().End();
  QApplication::restoreOverrideCursor();
  const SystemInfoExportOutcome& outcome = exporter_.outcome();
  if (outcome.saved && outcome.skipped.empty()) {
    showMessage("Export completed.", MessageBoxButtons::Ok, MessageBoxIcon::Information);
    QDialog::accept();
    return;
  }
  // Skipped PCs are named; a workbook that could not be written or saved
  // was reported by the export. Either way the dialog stays for another try.
  if (!outcome.skipped.empty()) showMessage(SkippedPcsSummary(outcome), MessageBoxButtons::Ok, MessageBoxIcon::Warning);
}

void CExportOptionsDlg::reject() {
  if (!exporting_) QDialog::reject();
}

void CExportOptionsDlg::closeEvent(QCloseEvent* event) {
  if (exporting_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

bool CExportOptionsDlg::event(QEvent* e) {
  if (auto* message = dynamic_cast<PrivateMessageEvent*>(e)) {
    switch (message->name()) {
      case PrivateMessage::UM_PC_INFO_DONE: exporter_.OnPcInfoDone(); return true;
      case PrivateMessage::UM_EXPORT_DONE: OnExportDone(); return true;
      default: break;
    }
  }
  return QDialog::event(e);
}

void CExportOptionsDlg::setChoosing(bool choosing) {
  ok_->setEnabled(choosing);
  cancel_->setEnabled(choosing);
}

ExportNotify CExportOptionsDlg::notifyHere() {
  return [this](ExportNotice notice) {
    const PrivateMessage message =
        notice == ExportNotice::PcInfoDone ? PrivateMessage::UM_PC_INFO_DONE : PrivateMessage::UM_EXPORT_DONE;
    QCoreApplication::postEvent(this, new PrivateMessageEvent(message));
  };
}

}  // namespace quorix::client::views
