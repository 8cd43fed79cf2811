// Dialog 115 "Configure Alert...": who gets the licence alerts by note and
// by mail, and how mail goes out. The controls show an AlertDialogValues
// read from the alerts file; clicks change the enabled states as the
// values' click rules say; OK saves the controls.
#pragma once

#include <QDialog>

#include "Server/Windows/QuorixServer/licences/alert_dialog_values.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace quorix::server::tray {

class AlertDialog : public QDialog {
 public:
  explicit AlertDialog(ServerContext& context, QWidget* parent = nullptr);

  // False when the alerts file could not be read: the dialog then tells so
  // and closes as soon as it is shown.
  bool loaded() const { return loaded_; }
  // What the controls hold now.
  AlertDialogValues values() const;

  QCheckBox* noteBox() const { return note_; }            // 1023
  QLineEdit* noteRecipients() const { return noteTo_; }   // 1007
  QCheckBox* mailBox() const { return mail_; }            // 1024
  QLineEdit* mailRecipients() const { return mailTo_; }   // 1010
  QRadioButton* mapiButton() const { return mapi_; }      // 1014
  QRadioButton* smtpButton() const { return smtp_; }      // 1015
  QLineEdit* smtpServer() const { return server_; }       // 1016
  QLineEdit* senderAddress() const { return sender_; }    // 1017
  QLineEdit* portField() const { return port_; }          // 1026

  // OK: saves the controls (telling when that fails) and closes.
  void confirm();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void display(const AlertDialogValues& values);
  void clicked(void (*rule)(AlertDialogValues&));

  ServerContext& context_;
  bool loaded_ = false;
  QCheckBox* note_;
  QLineEdit* noteTo_;
  QCheckBox* mail_;
  QLineEdit* mailTo_;
  QRadioButton* mapi_;
  QRadioButton* smtp_;
  QLineEdit* server_;
  QLineEdit* sender_;
  QLineEdit* port_;
};

}  // namespace quorix::server::tray
