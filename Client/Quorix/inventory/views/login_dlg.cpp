#include "Client/Quorix/inventory/views/login_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Client/Quorix/inventory/views/admin_pictures.h"
#include "Client/Quorix/inventory/views/dialog_parts.h"

namespace quorix::client::views {

CLoginDlg::CLoginDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Login");
  QGroupBox* frame = makeDialogFrame(this);
  auto* banner = new QLabel(frame);
  banner->setPixmap(adminPicture(IDB_LOGIN_BANNER));
  password_ = new QLineEdit(frame);
  password_->setEchoMode(QLineEdit::Password);
  password_->setMaxLength(8);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Password : ", frame));
  row->addWidget(password_);
  QLayout* buttons = makeButtonRow(this, frame);
  for (int i = 0; i < buttons->count(); ++i) {
    auto* button = qobject_cast<QPushButton*>(buttons->itemAt(i)->widget());
    if (button != nullptr && ok_ == nullptr) ok_ = button;
  }
  wait_ = new widgets::CWaitSign("Checking the password with the server...", frame, this);
  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(banner);
  layout->addWidget(new QLabel("Enter the administrator password to manage the software licences.", frame));
  layout->addLayout(row);
  layout->addWidget(wait_);
  layout->addLayout(buttons);
  password_->setFocus();
}

void CLoginDlg::accept() {
  if (checking()) return;
  m_password = password_->text().toLocal8Bit().toStdString();
  if (!check_) {
    QDialog::accept();
    return;
  }
  password_->setEnabled(false);
  if (ok_ != nullptr) ok_->setEnabled(false);
  wait_->start();
  check_(m_password);
}

void CLoginDlg::checkEnded(bool accepted) {
  wait_->stop();
  password_->setEnabled(true);
  if (ok_ != nullptr) ok_->setEnabled(true);
  if (accepted) {
    QDialog::accept();
  } else {
    QDialog::reject();
  }
}

}  // namespace quorix::client::views
