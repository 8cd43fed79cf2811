#include "Server/Windows/QuorixServer/tray/alert_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Server/Windows/QuorixServer/core/message_boxes.h"

namespace quorix::server::tray {

namespace {

QLineEdit* edit(const char* id) {
  auto* field = new QLineEdit;
  field->setObjectName(id);
  field->setMaxLength(static_cast<int>(kAlertEditLimit));
  return field;
}

QLabel* hint(const char* text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  return label;
}

QString qt(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }
std::string text(const QLineEdit* field) { return field->text().toLocal8Bit().toStdString(); }

}  // namespace

AlertDialog::AlertDialog(ServerContext& context, QWidget* parent)
    : QDialog(parent), context_(context), note_(new QCheckBox("Send Notes To    (PC Names)")), noteTo_(edit("1007")),
      mail_(new QCheckBox("Send Email To")), mailTo_(edit("1010")), mapi_(new QRadioButton("MAPI Enabled")),
      smtp_(new QRadioButton("SMTP Server")), server_(edit("1016")), sender_(edit("1017")), port_(edit("1026")) {
  setWindowTitle("Configure Alert...");
  note_->setObjectName("1023");
  mail_->setObjectName("1024");
  mapi_->setObjectName("1014");
  smtp_->setObjectName("1015");
  port_->setMaxLength(10);

  auto* recipients = new QGroupBox("Configure Alert Recipient(s)");
  auto* grid = new QGridLayout(recipients);
  grid->addWidget(hint("Enter list of recipients to be alerted either by Quorix notes and/or Email. "
                       "Separate recipient names by semi-colon(;)"),
                  0, 0, 1, 2);
  grid->addWidget(note_, 1, 0);
  grid->addWidget(noteTo_, 1, 1);
  grid->addWidget(mail_, 2, 0);
  grid->addWidget(mailTo_, 2, 1);
  grid->addWidget(new QLabel("Sender Email"), 3, 0);
  grid->addWidget(sender_, 3, 1);
  grid->addWidget(new QLabel("Port Number"), 4, 0);
  grid->addWidget(port_, 4, 1);
  grid->setColumnMinimumWidth(1, 280);

  auto* options = new QGroupBox("Mail Options");
  auto* mailGrid = new QGridLayout(options);
  mailGrid->addWidget(mapi_, 0, 0);
  mailGrid->addWidget(smtp_, 1, 0);
  mailGrid->addWidget(server_, 1, 1);
  mailGrid->addWidget(hint("Enter the host name or the IP address of the SMTP server, "
                           "for example mail.example.com or 192.0.2.25"),
                      2, 0, 1, 2);
  mailGrid->setColumnMinimumWidth(1, 280);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &AlertDialog::confirm);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(recipients);
  layout->addWidget(options);
  layout->addWidget(buttons);

  connect(note_, &QCheckBox::clicked, this, [this] { clicked(onNoteAlertsClicked); });
  connect(mail_, &QCheckBox::clicked, this, [this] { clicked(onMailAlertsClicked); });
  connect(mapi_, &QRadioButton::clicked, this, [this] { clicked(onMailMethodClicked); });
  connect(smtp_, &QRadioButton::clicked, this, [this] { clicked(onMailMethodClicked); });

  AlertDialogValues read;
  loaded_ = ReadAlertInfoToDialog(context_, read) == 0;
  display(read);
}

void AlertDialog::display(const AlertDialogValues& v) {
  note_->setChecked(v.noteAlertsChecked);
  noteTo_->setText(qt(v.noteRecipients));
  noteTo_->setEnabled(v.noteRecipientsEnabled);
  mail_->setChecked(v.mailAlertsChecked);
  mailTo_->setText(qt(v.mailRecipients));
  mailTo_->setEnabled(v.mailRecipientsEnabled);
  mapi_->setChecked(v.localMailChecked);
  smtp_->setChecked(v.smtpChecked);
  mapi_->setEnabled(v.methodButtonsEnabled);
  smtp_->setEnabled(v.methodButtonsEnabled);
  server_->setText(qt(v.smtpServer));
  server_->setEnabled(v.smtpServerEnabled);
  sender_->setText(qt(v.senderAddress));
  sender_->setEnabled(v.senderEnabled);
  port_->setText(qt(v.portText));
  port_->setEnabled(v.portEnabled);
}

AlertDialogValues AlertDialog::values() const {
  AlertDialogValues v;
  v.noteAlertsChecked = note_->isChecked();
  v.noteRecipients = text(noteTo_);
  v.noteRecipientsEnabled = noteTo_->isEnabled();
  v.mailAlertsChecked = mail_->isChecked();
  v.mailRecipients = text(mailTo_);
  v.mailRecipientsEnabled = mailTo_->isEnabled();
  v.localMailChecked = mapi_->isChecked();
  v.smtpChecked = smtp_->isChecked();
  v.methodButtonsEnabled = mapi_->isEnabled();
  v.smtpServer = text(server_);
  v.smtpServerEnabled = server_->isEnabled();
  v.senderAddress = text(sender_);
  v.senderEnabled = sender_->isEnabled();
  v.portText = text(port_);
  v.portEnabled = port_->isEnabled();
  return v;
}

void AlertDialog::clicked(void (*rule)(AlertDialogValues&)) {
  AlertDialogValues v = values();
  rule(v);
  display(v);
}

void AlertDialog::confirm() {
  int writeFailure = 0;
  if (WriteAlertInfoFromDialog(context_, values(), &writeFailure) != 0) {
    ShowMessageBox(context_, alertsNotUpdatedText(writeFailure), kServerCaption, stopBox());
  }
  accept();
}

void AlertDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (loaded_) return;
  // The box comes once the dialog is up; then the dialog closes.
  QMetaObject::invokeMethod(
      this,
      [this] {
        ShowMessageBox(context_, "Error Reading Alert Information", kServerCaption, stopBox());
        reject();
      },
      Qt::QueuedConnection);
}

}  // namespace quorix::server::tray
