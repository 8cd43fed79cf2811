#include "Server/Windows/QuorixServer/tray/password_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Server/Windows/QuorixServer/admin/password_change.h"
#include "Server/Windows/QuorixServer/core/message_boxes.h"

namespace quorix::server::tray {

namespace {

QLineEdit* passwordField(const char* id) {
  auto* field = new QLineEdit;
  field->setObjectName(id);
  field->setEchoMode(QLineEdit::Password);
  field->setMaxLength(static_cast<int>(kPasswordFieldLimit));
  field->setMinimumWidth(field->fontMetrics().horizontalAdvance("M") * 14);
  return field;
}

}  // namespace

PasswordDialog::PasswordDialog(ServerContext& context, QWidget* parent)
    : QDialog(parent), context_(context), current_(passwordField("1003")), new_(passwordField("1005")),
      confirm_(passwordField("1006")) {
  setWindowTitle("Configure Admin Password....");
  auto* form = new QFormLayout;
  form->addRow("Current Password", current_);
  form->addRow("New Password:", new_);
  form->addRow("Confirm New Password", confirm_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &PasswordDialog::confirm);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PasswordDialog::confirm() {
  int writeFailure = 0;
  const PasswordChangeResult result =
      ChangeAdministratorPassword(context_, current_->text().toStdString(), new_->text().toStdString(),
                                  confirm_->text().toStdString(), &writeFailure);
  const AdminNotice notice = passwordChangeNotice(result, writeFailure);
  ShowMessageBox(context_, notice.text, notice.caption, notice.style);
  switch (result) {
    case PasswordChangeResult::Changed: accept(); return;
    case PasswordChangeResult::WrongPassword:
      current_->clear();
      current_->setFocus();
      return;
    case PasswordChangeResult::Mismatch:
      confirm_->clear();
      confirm_->setFocus();
      return;
    default: return;
  }
}

}  // namespace quorix::server::tray
