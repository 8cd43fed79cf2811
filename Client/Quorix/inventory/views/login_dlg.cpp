#include "Client/Quorix/inventory/views/login_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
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
  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(banner);
  layout->addWidget(new QLabel("Enter the administrator password to manage the software licences.", frame));
  layout->addLayout(row);
  layout->addLayout(buttons);
  password_->setFocus();
}

void CLoginDlg::accept() {
  m_password = password_->text().toLocal8Bit().toStdString();
  QDialog::accept();
}

}  // namespace quorix::client::views
