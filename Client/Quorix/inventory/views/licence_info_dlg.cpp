#include "Client/Quorix/inventory/views/licence_info_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cstdlib>

#include "Client/Quorix/inventory/licence_display.h"
#include "Client/Quorix/inventory/views/admin_pictures.h"
#include "Client/Quorix/inventory/views/dialog_parts.h"
#include "Client/Quorix/inventory/views/quorix_doc.h"
#include "Client/Quorix/settings/message_boxes.h"
#include "Client/Quorix/widgets/cp1252_field.h"
#include "Client/Quorix/records/cp1252_text.h"

namespace quorix::client::views {
namespace {

QString text(const std::string& s) { return client::fromCp1252(s); }
std::string text(const QLineEdit* edit) { return client::toCp1252(edit->text()); }

}  // namespace

CLicenceInfoDlg::CLicenceInfoDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Software Licence Information");
  QGroupBox* frame = makeDialogFrame(this);
  const QFont caption = titleFont(*this, 8, 600);
  auto* grid = new QGridLayout;
  int row = 0;
  const auto section = [&](const char* title, int icon) {
    auto* label = new QLabel(title, frame);
    label->setFont(caption);
    if (icon != 0) {
      auto* picture = new QLabel(frame);
      picture->setPixmap(adminPicture(icon));
      grid->addWidget(picture, row, 0);
    }
    grid->addWidget(label, row++, 1, 1, 3);
  };
  const auto field = [&](const char* label, bool digits) {
    auto* edit = new QLineEdit(frame);
    if (digits) {
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    } else {
      widgets::guardCp1252Field(edit);
    }
    grid->addWidget(new QLabel(label, frame), row, 1);
    grid->addWidget(edit, row++, 2, 1, 2);
    return edit;
  };
  section("Software", IDI_TAB_SOFTWARE);
  id_ = field("ID : ", false);
  name_ = field("Name : ", false);
  vendor_ = field("Vendor : ", false);
  section("Licence ", 0);
  licences_ = field("No Of Licences : ", true);
  limit_ = field("Maximum Limit : ", true);
  section("Cost", IDI_TAB_GENERAL);
  cost_ = field("Cost : ", false);
  rupees_ = new QRadioButton("&Indian Rupees", frame);
  usd_ = new QRadioButton("&USD", frame);
  grid->addWidget(rupees_, row, 2);
  grid->addWidget(usd_, row++, 3);
  section("Others", IDI_TAB_DEVICES);
  site_ = field("Site : ", false);
  key_ = field("Licence Key : ", false);
  os_ = field("OS Supported : ", false);
  media_ = field("Media Type :", false);
  mediaCount_ = field("No Of Media : ", true);
  QLayout* buttons = makeButtonRow(this, frame);
  auto* layout = new QVBoxLayout(frame);
  layout->addLayout(grid);
  layout->addLayout(buttons);
}

void CLicenceInfoDlg::OnInitDialog() {
  id_->setText(text(m_record.id));
  name_->setText(text(m_record.name));
  vendor_->setText(text(m_record.vendor));
  licences_->setText(QString::number(m_record.licenceCount));
  limit_->setText(QString::number(m_record.maximumLimit));
  cost_->setText(QString::asprintf("%.2f", static_cast<double>(m_record.cost)));
  (m_record.currency == 1 ? usd_ : rupees_)->setChecked(true);
  site_->setText(text(m_record.site));
  key_->setText(text(m_record.licenceKey));
  os_->setText(text(m_record.osSupported));
  media_->setText(text(m_record.mediaType));
  mediaCount_->setText(QString::number(m_record.mediaCount));
  for (QWidget* w : std::initializer_list<QWidget*>{id_, name_, vendor_, licences_, limit_, cost_, rupees_, usd_, site_,
                                                    key_, os_, media_, mediaCount_}) {
    w->setEnabled(m_editable != 0);
  }
}

int CLicenceInfoDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CLicenceInfoDlg::accept() {
  std::string cost = text(cost_);
  if (!IsValidCost(cost)) {
    showMessage("Cost is wrong.", MessageBoxButtons::Ok, MessageBoxIcon::Information);
    cost_->setFocus();
    return;
  }
  m_record.id = text(id_);
  m_record.name = text(name_);
  m_record.vendor = text(vendor_);
  m_record.licenceCount = licences_->text().toInt();
  m_record.maximumLimit = limit_->text().toInt();
  m_record.cost = static_cast<float>(std::atof(cost.c_str()));
  m_record.currency = usd_->isChecked() ? 1 : 0;
  m_record.site = text(site_);
  m_record.licenceKey = text(key_);
  m_record.osSupported = text(os_);
  m_record.mediaType = text(media_);
  m_record.mediaCount = static_cast<std::uint8_t>(mediaCount_->text().toInt() & 0xFF);
  QDialog::accept();
}

void CLicenceEntryList::ShowEntry(std::size_t i, QWidget* parent) {
  if (i >= entries_.size()) return;
  CLicenceInfoDlg dialog(parent);
  dialog.m_record = entries_[i];
  dialog.exec();
}

bool CLicenceEntryList::AddEntry(QWidget* parent) {
  CLicenceInfoDlg dialog(parent);
  dialog.m_editable = 1;
  if (dialog.exec() != QDialog::Accepted) return false;
  entries_.push_back(dialog.m_record);
  if (update_) update_(kHintLicencesChanged);
  return true;
}

bool CLicenceEntryList::EditEntry(std::size_t i, QWidget* parent) {
  if (i >= entries_.size()) return false;
  CLicenceInfoDlg dialog(parent);
  dialog.m_record = entries_[i];
  dialog.m_editable = 1;
  if (dialog.exec() != QDialog::Accepted) return false;
  entries_[i] = dialog.m_record;
  return true;
}

void CLicenceEntryList::RemoveEntry(std::size_t i) {
  if (i >= entries_.size()) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
  if (update_) update_(kHintLicencesChanged);
}

}  // namespace quorix::client::views
