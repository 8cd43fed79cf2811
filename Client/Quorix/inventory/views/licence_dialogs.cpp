#include "Client/Quorix/inventory/views/licence_dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "Client/Quorix/inventory/licence_display.h"
#include "Client/Quorix/inventory/views/dialog_parts.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/records/cp1252_text.h"

namespace quorix::client::views {
namespace {

QLineEdit* digitsEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  edit->setMaxLength(7);
  return edit;
}

// "%d" of a field: false for a field without digits.
bool readInteger(const QLineEdit* edit, int& out) {
  bool ok = false;
  const int value = edit->text().trimmed().toInt(&ok);
  if (ok) out = value;
  return ok;
}

}  // namespace

CModifyLicencesDlg::CModifyLicencesDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Modify Licences");
  QGroupBox* frame = makeDialogFrame(this);
  title_ = new QLabel(frame);
  title_->setFont(titleFont(*this, 9, 500));
  licences_ = digitsEdit(frame);
  alertLimit_ = digitsEdit(frame);
  unlimited_ = new QCheckBox("Unlimited", frame);
  alert_ = new QCheckBox("Alert", frame);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Licences :", frame), 0, 0);
  grid->addWidget(licences_, 0, 1);
  grid->addWidget(unlimited_, 0, 2);
  grid->addWidget(new QLabel("Alert limit : ", frame), 1, 0);
  grid->addWidget(alertLimit_, 1, 1);
  grid->addWidget(alert_, 1, 2);
  QLayout* buttons = makeButtonRow(this, frame);
  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(title_);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  connect(unlimited_, &QCheckBox::clicked, this, [this] { OnUnlimited(); });
  connect(alert_, &QCheckBox::clicked, this, [this] { OnAlert(); });
}

void CModifyLicencesDlg::OnInitDialog() {
  title_->setText(client::fromCp1252(m_name));
  licences_->setEnabled(m_unlimited != 1);
  alertLimit_->setEnabled(m_alert == 1);
  alert_->setChecked(m_alert != 0);
  unlimited_->setChecked(m_unlimited != 0);
  alertLimit_->setText(QString::number(m_alertLimit));
  licences_->setText(QString::number(m_licences));
}

int CModifyLicencesDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CModifyLicencesDlg::OnUnlimited() { licences_->setEnabled(!unlimited_->isChecked()); }
void CModifyLicencesDlg::OnAlert() { alertLimit_->setEnabled(alert_->isChecked()); }

void CModifyLicencesDlg::accept() {
  // The fields in their exchange order; a disabled edit still gives its value.
  int limit = 0, licences = 0;
  for (QLineEdit* edit : {alertLimit_, licences_}) {
    int& value = edit == alertLimit_ ? limit : licences;
    if (!readInteger(edit, value)) {
      showMessage("Please enter an integer.", MessageBoxButtons::Ok, MessageBoxIcon::Warning);
      edit->setFocus();
      edit->selectAll();
      return;
    }
  }
  m_alert = alert_->isChecked() ? 1 : 0;
  m_unlimited = unlimited_->isChecked() ? 1 : 0;
  m_alertLimit = limit;
  m_licences = licences;
  QDialog::accept();
}

CSoftwareDlg::CSoftwareDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Software");
  QGroupBox* frame = makeDialogFrame(this);
  auto* label = new QLabel("Installed on", frame);
  label->setFont(titleFont(*this, 9, 500));
  list_ = new QListWidget(frame);
  list_->setSortingEnabled(true);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QLayout* buttons = makeButtonRow(this, frame, false);
  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(label);
  layout->addWidget(list_);
  layout->addLayout(buttons);
  resize(260, 300);
}

void CSoftwareDlg::FillPcList() {
  list_->clear();
  for (const std::string& name : InstalledPcNames(m_machineList)) list_->addItem(client::fromCp1252(name));
}

int CSoftwareDlg::exec() {
  FillPcList();
  return QDialog::exec();
}

}  // namespace quorix::client::views
